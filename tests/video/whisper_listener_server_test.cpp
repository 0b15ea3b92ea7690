// WhisperListener with the real local voice server: an English recording made by espeak-ng,
// fed as a video's sound arrives, comes back as phrases with the words and times it has.
#include "video/whisper_listener.h"

#include "fakes/fake_clock.h"
#include "localtts/local_voice_engine.h"
#include "support/run_task.h"
#include "voiceserver/espeak_synth.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace tolveramin {
namespace {

struct Placed {
    std::string text;
    double start = 0;
    double end = 0;
};

// The share of the sentence's words that were heard.
double wordsHeard(const std::string& sentence, const QString& heard)
{
    const QStringList said = QString::fromStdString(sentence).split(' ', Qt::SkipEmptyParts);
    const QStringList got = heard.toLower().split(' ', Qt::SkipEmptyParts);
    int found = 0;
    for (const QString& w : said) found += got.contains(w);
    return double(found) / double(said.size());
}

TEST(WhisperListenerServer, AnEnglishRecordingIsHeardAsTimedPhrases)
{
    QTemporaryDir dir;
    LocalVoiceEngine::Options options;
    options.paths.base = dir.filePath("LocalTTS");
    options.paths.program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
    options.setting = [](const QString&, const QString& fallback) { return fallback; };
    LocalVoiceEngine engine(options);
    if (!engine.isInstalled() || !engine.hasWhisper()) GTEST_SKIP() << "espeak-ng's data or PocketSphinx's English model is missing";
    ASSERT_TRUE(voiced::EspeakSynth::initialize());

    // Two sentences in espeak-ng's Klatt voice (the one PocketSphinx hears best), at its own
    // rate, with silence around them.
    const double rate = voiced::EspeakSynth::sampleRate();
    std::vector<float> track(std::size_t(rate * 1.0), 0.0f);
    std::vector<Placed> placed;
    for (const std::string sentence : {"this is a test of the speech recognition system",
                                       "where is the nearest train station"}) {
        const double start = double(track.size()) / rate;
        ASSERT_TRUE(voiced::EspeakSynth::synthesize(sentence, "en-us", {"klatt", 50, 50, 140}, 1.0,
                                                   [&](const float* s, std::size_t n) {
                                                       track.insert(track.end(), s, s + n);
                                                       return true;
                                                   }));
        placed.push_back({sentence, start, double(track.size()) / rate});
        track.resize(track.size() + std::size_t(rate * 1.5), 0.0f);
    }

    FakeClock clock;
    WhisperListener listener(WhisperListener::engineOf(engine), "8bit", clock);
    std::mutex lock;
    std::vector<VideoPhrase> phrases;
    listener.setOnPhrase([&](const VideoPhrase& p) {
        const std::lock_guard held(lock);
        phrases.push_back(p);
    });
    listener.setOrigin(clock.now());
    const Result<void> started = testing::runTask(listener.start("en"));
    ASSERT_TRUE(started.ok()) << started.failure().logText.toStdString();

    // Fed in 20 ms blocks, the clock moving with them, as the ducker hands the sound over.
    const auto block = std::size_t(rate / 50);
    for (std::size_t at = 0; at < track.size(); at += block) {
        clock.advance(0.02);
        listener.feed(std::span<const float>(track).subspan(at, std::min(block, track.size() - at)), rate);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::lock_guard held(lock);
            return phrases.size() >= placed.size();
        },
        60000));
    QCoro::waitFor(listener.stop());
    engine.endProcessesNow();

    const std::lock_guard held(lock);
    ASSERT_EQ(phrases.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(placed[i].text);
        EXPECT_GE(wordsHeard(placed[i].text, phrases[i].text), 0.5) << phrases[i].text.toStdString();
        // The phrase covers the sentence: it opens a little before the voice and closes after
        // the pause that ended it.
        EXPECT_NEAR(phrases[i].start, placed[i].start, 0.35);
        EXPECT_NEAR(phrases[i].end, placed[i].end, 0.7);
        EXPECT_EQ(phrases[i].language, std::optional<QString>("en"));
    }
}

}  // namespace
}  // namespace tolveramin
