// WhisperListener over a scripted speech model: which sound reaches the model, which answers
// become phrases, and when the phrases lie on the video's timeline.
#include "video/whisper_listener.h"

#include "fakes/fake_clock.h"
#include "localtts/local_voice_engine.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <thread>

namespace tolveramin {
namespace {

constexpr double kFeedRate = 48000;

// The sound of a video: stretches of a voice-like tone and of silence, in seconds.
struct Track {
    std::vector<float> samples;
    Track& speech(double seconds)
    {
        const auto n = std::size_t(seconds * kFeedRate);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = double(samples.size()) / kFeedRate;
            samples.push_back(0.3f * float(std::sin(2 * std::numbers::pi * 180 * t)));
        }
        return *this;
    }
    Track& silence(double seconds)
    {
        samples.resize(samples.size() + std::size_t(seconds * kFeedRate), 0.0f);
        return *this;
    }
};

class WhisperListenerTest : public ::testing::Test {
protected:
    struct Call {
        std::size_t samples;
        QString language;
        QString quality;
    };

    WhisperListener::Engine engine()
    {
        return WhisperListener::Engine{
            [this] { return m_hasModel; },
            [this](std::vector<float> samples, QString language, QString quality) -> QCoro::Task<Result<LocalTranscript>> {
                m_calls.push_back(Call{samples.size(), language, quality});
                // The warm-ups get silence back; every piece the next scripted answer.
                const bool warmUp = samples.size() == WhisperListener::kWarmUpSamples
                                 && std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0; });
                if (warmUp || m_answers.empty()) co_return LocalTranscript{QString(), "en"};
                if (m_slow) {
                    ++m_inFlight;
                    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                    --m_inFlight;
                }
                while (m_held) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                Result<LocalTranscript> answer = m_answers.front();
                m_answers.pop_front();
                co_return answer;
            }};
    }

    void makeListener()
    {
        m_listener = std::make_unique<WhisperListener>(engine(), "8bit", m_clock);
        m_listener->setOrigin(m_clock.now());
        m_listener->setOnPhrase([this](const VideoPhrase& phrase) {
            const std::lock_guard lock(m_lock);
            m_phrases.push_back(phrase);
            m_phraseThreads.push_back(QThread::currentThread()->objectName());
        });
    }

    // Fed as the sound arrives: 10 ms blocks, the clock moving with them.
    void play(const Track& track)
    {
        const std::size_t block = std::size_t(kFeedRate / 100);
        for (std::size_t at = 0; at < track.samples.size(); at += block) {
            m_clock.advance(0.01);
            m_listener->feed(std::span<const float>(track.samples).subspan(at, std::min(block, track.samples.size() - at)),
                             kFeedRate);
        }
    }

    std::vector<VideoPhrase> phrases()
    {
        const std::lock_guard lock(m_lock);
        return m_phrases;
    }
    bool waitForPhrases(std::size_t count)
    {
        return QTest::qWaitFor([&] { return phrases().size() >= count; }, 10000);
    }
    // Everything fed so far has been segmented and what it closed has reached the model.
    void settle()
    {
        m_listener->waitIdle();
        QCoreApplication::processEvents();
        m_listener->waitIdle();
    }

    FakeClock m_clock;
    bool m_hasModel = true;
    bool m_slow = false;  // answers come after a turn of the event loop's timers
    int m_inFlight = 0;
    bool m_held = false;  // answers wait until the test lets them go
    std::vector<Call> m_calls;
    std::deque<Result<LocalTranscript>> m_answers;
    std::unique_ptr<WhisperListener> m_listener;
    std::mutex m_lock;
    std::vector<VideoPhrase> m_phrases;
    QStringList m_phraseThreads;
};

TEST_F(WhisperListenerTest, WithoutTheSpeechModelStartingFailsAndNothingIsSent)
{
    m_hasModel = false;
    makeListener();
    const Result<void> started = testing::runTask(m_listener->start("en"));
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.failure().userText,
              "Модель распознавания речи не скачана — нажмите «Скачать» в панели «Видео».");
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(WhisperListenerTest, HeardSpeechBecomesPhrasesOnTheVideosTimeline)
{
    makeListener();
    m_answers = {LocalTranscript{"  hello there \n", "en"}, LocalTranscript{"see you", "en"}};
    ASSERT_TRUE(testing::runTask(m_listener->start("auto")).ok());
    // The model is warmed up with half a second of silence, in English when the language is
    // left to the model.
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].samples, WhisperListener::kWarmUpSamples);
    EXPECT_EQ(m_calls[0].language, "en");

    play(Track().silence(1).speech(1).silence(1).speech(0.8).silence(1));
    ASSERT_TRUE(waitForPhrases(2));
    const auto heard = phrases();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].text, "hello there");
    EXPECT_EQ(heard[1].text, "see you");
    // Each starts with a little of the sound before the voice and ends after the pause that
    // closed it.
    EXPECT_GE(heard[0].start, 0.65);
    EXPECT_LE(heard[0].start, 1.0);
    EXPECT_GE(heard[0].end, 2.0);
    EXPECT_LE(heard[0].end, 2.6);
    EXPECT_GE(heard[1].start, 2.65);
    EXPECT_LE(heard[1].start, 3.0);
    EXPECT_GE(heard[1].end, 3.8);
    EXPECT_LE(heard[1].end, 4.4);
    for (const VideoPhrase& p : heard) {
        EXPECT_EQ(p.language, std::optional<QString>("en"));
        EXPECT_FALSE(p.continues);
        EXPECT_FALSE(p.fromBrowser);
    }
    ASSERT_EQ(m_calls.size(), 3u);
    for (std::size_t i = 1; i < m_calls.size(); ++i) {
        EXPECT_EQ(m_calls[i].language, "auto");
        EXPECT_EQ(m_calls[i].quality, "8bit");
    }
    // Handed over on the listener's own thread.
    EXPECT_EQ(m_phraseThreads, (QStringList{"tolveramin.video.whisper", "tolveramin.video.whisper"}));
}

TEST_F(WhisperListenerTest, AnswersWithoutLettersAndFailedPiecesGiveNoPhrase)
{
    makeListener();
    m_answers = {LocalTranscript{"... 42 !", "en"},
                 Failure{FailureKind::HttpStatus, "Whisper: ошибка 500", "local engine: /transcribe status 500"},
                 LocalTranscript{"ok then", ""}};
    ASSERT_TRUE(testing::runTask(m_listener->start("en")).ok());
    play(Track().silence(0.5).speech(0.6).silence(0.8).speech(0.6).silence(0.8).speech(0.6).silence(0.8));
    ASSERT_TRUE(waitForPhrases(1));
    settle();
    EXPECT_EQ(m_calls.size(), 4u);
    const auto heard = phrases();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, "ok then");
    // The model named no language: the phrase has none.
    EXPECT_EQ(heard[0].language, std::nullopt);
}

TEST_F(WhisperListenerTest, SoundOutsideAListeningRunIsNotHeard)
{
    makeListener();
    // Before the start.
    play(Track().speech(1).silence(1));
    settle();
    ASSERT_TRUE(testing::runTask(m_listener->start("en")).ok());
    // Stopped in the middle of a sentence: the open stretch goes, and so does what follows.
    play(Track().silence(0.5).speech(1));
    settle();
    QCoro::waitFor(m_listener->stop());
    play(Track().speech(0.5).silence(1).speech(1).silence(1));
    settle();
    EXPECT_EQ(m_calls.size(), 1u);  // the warm-up alone
    EXPECT_TRUE(phrases().empty());

    // A new start listens again.
    m_answers = {LocalTranscript{"again", "en"}};
    ASSERT_TRUE(testing::runTask(m_listener->start("en")).ok());
    play(Track().silence(0.5).speech(1).silence(1));
    ASSERT_TRUE(waitForPhrases(1));
    EXPECT_EQ(phrases()[0].text, "again");
}

TEST_F(WhisperListenerTest, WhenRecognitionFallsBehindTheEightNewestPiecesWait)
{
    makeListener();
    for (int i = 1; i <= 13; ++i) m_answers.push_back(LocalTranscript{QStringLiteral("piece %1").arg(i), "en"});
    ASSERT_TRUE(testing::runTask(m_listener->start("en")).ok());
    m_held = true;
    Track track;
    for (int i = 0; i < 13; ++i) track.silence(0.5).speech(0.5);
    track.silence(1);
    play(track);
    settle();
    // The first piece is with the model; of the twelve behind it the oldest four were dropped.
    m_held = false;
    ASSERT_TRUE(waitForPhrases(9));
    settle();
    const auto heard = phrases();
    ASSERT_EQ(heard.size(), 9u);
    EXPECT_EQ(m_calls.size(), 10u);
    EXPECT_NEAR(heard[0].start, 0.3, 0.2);
    EXPECT_NEAR(heard[1].start, 5 * 1.0 + 0.3, 0.2);
    EXPECT_NEAR(heard[8].start, 12 * 1.0 + 0.3, 0.2);
}

TEST_F(WhisperListenerTest, ReleasedOnTheSoundsThreadDuringRecognitionItGoesQuietly)
{
    // The sound's worker can hold the last reference when video reading drops the listener.
    makeListener();
    m_slow = true;
    m_answers = {LocalTranscript{"too late", "en"}};
    ASSERT_TRUE(testing::runTask(m_listener->start("en")).ok());
    play(Track().silence(0.5).speech(1).silence(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_inFlight == 1; }, 10000));
    std::thread([listener = std::move(m_listener)]() mutable { listener.reset(); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_inFlight == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(phrases().empty());
}

}  // namespace
}  // namespace tolveramin
