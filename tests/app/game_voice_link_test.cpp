// The program's game voices on a sound server in memory: what the ducker taps reaches the
// pitch monitor, the monitor listens itself only while voice detection is on, and a sound that
// cannot be heard is worded for the status line. Also the escaped profile name of the log.
#include "app/game_profiles_link.h"
#include "app/game_voice_link.h"

#include "fakes/fake_audio_router.h"
#include "fakes/fake_clock.h"
#include "reader/game_audio_capture.h"
#include "reader/game_audio_ducker.h"
#include "speakers/character_library.h"
#include "speakers/voice_pitch_monitor.h"
#include "video/game_audio_route.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolveramin {
namespace {

constexpr qint64 kGamePid = 4321;

// Lets a plain test wait for a coroutine. The inner lambda runs as soon as it is called and parks
// the value in `result`, and the wait lasts until that is filled. The optional means T needs no
// default value, which suits a Result.
template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
    run();
    EXPECT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    return std::move(*result);
}

// Interleaved stereo: a tone at `hz` in the centre, where the voice is.
std::vector<float> stereoVoice(double seconds, double hz, double rate)
{
    // The cast cuts to whole frames before doubling, so the length is always even: 1.0 s at 48000
    // Hz gives 96000 floats, 48000 a channel.
    std::vector<float> out(std::size_t(seconds * rate) * 2);
    for (std::size_t i = 0; i < out.size() / 2; ++i)
        out[2 * i] = out[2 * i + 1] = 0.2f * float(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

// Wires the real link, ducker and capture to a fake router and clock. Tests set what the router
// plays, start the capture, then push samples in by hand.
class GameVoiceLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the library is built, so that a data folder looked up from the environment
        // lies in the test's temporary one.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_library = std::make_unique<CharacterLibrary>(CharacterLibrary::Options{});
        m_voices = std::make_unique<GameVoiceLink>(m_router, *m_library, m_clock, m_dir.path());
        m_ducker.setTimerDriven(false);
        // Detection is passed as a callback, not a value, so a test can still flip m_detection
        // after SetUp.
        m_capture.setPitch(m_voices.get(), m_voices->listener(), [this] { return m_detection; });
    }
    void TearDown() override
    {
        // The capture's listener came from m_voices, so the ducker's sound has to end before the
        // link is destroyed.
        m_ducker.stop();
        m_voices.reset();
    }

    QTemporaryDir m_dir;
    FakeAudioRouter m_router;
    FakeClock m_clock;
    std::unique_ptr<CharacterLibrary> m_library;
    std::unique_ptr<GameVoiceLink> m_voices;  // outlives the ducker's sound
    GameAudioDucker m_ducker{m_router, m_clock};
    GameAudioCapture m_capture{m_ducker, m_clock};
    bool m_detection = true;
};

TEST_F(GameVoiceLinkTest, TheTappedSoundOfTheGameGivesTheVoicePitch)
{
    // Without the game's process in this list the start fails, as the test of the unheard game
    // shows.
    m_router.playing = {kGamePid};
    ASSERT_TRUE(await(m_capture.start(SoundTarget{kGamePid, 7u})));
    EXPECT_TRUE(m_ducker.hasListener());
    EXPECT_TRUE(m_voices->listensItself()) << "the monitor keeps a copy of its own for when the ducker has none";
    ASSERT_EQ(m_router.log.routesOpen, 1);
    const double rate = m_router.format.sampleRate;
    const std::vector<float> voice = stereoVoice(1.0, 220, rate);
    // Fed in blocks of 1024 floats, 512 stereo frames, so no block splits a frame. The last may be
    // shorter: 96000 floats make 93 full blocks and one of 768.
    for (std::size_t at = 0; at < voice.size(); at += 1024) {
        const auto end = voice.begin() + std::ptrdiff_t(std::min(voice.size(), at + 1024));
        (void)m_router.lastRoute->play(std::vector<float>(voice.begin() + std::ptrdiff_t(at), end));
    }
    // The pitch is worked out apart from the play() calls, so each look lets the monitor finish
    // before counting its readings.
    ASSERT_TRUE(testing::waitUntil([&] {
        m_voices->monitor().waitIdle();
        return m_voices->monitor().readings().size() >= 6;
    }, 5000));
    EXPECT_NEAR(m_voices->monitor().readings().back().value, 220, 5);

    QCoro::waitFor(m_voices->stop());
    EXPECT_FALSE(m_voices->listensItself());
    EXPECT_TRUE(m_voices->monitor().readings().empty()) << "a stop forgets what was heard";
}

TEST_F(GameVoiceLinkTest, TheGamesSoundIsKeptOnceWhileReadingRuns)
{
    GameAudioRoute route(m_clock);
    m_voices->setRoute(&route);
    // The listener given in SetUp was fetched before the link had a route; it is fetched again
    // here, before the start.
    m_capture.setPitch(m_voices.get(), m_voices->listener(), [this] { return m_detection; });
    m_router.playing = {kGamePid};
    m_voices->setRouteRecording(true);
    ASSERT_TRUE(await(m_capture.start(SoundTarget{kGamePid, 7u})));
    ASSERT_TRUE(m_voices->listensItself());
    const double rate = m_router.format.sampleRate;
    // The monitor's own copy is kept while the ducker has delivered nothing.
    const std::vector<float> second = stereoVoice(1.0, 220, rate);
    // lastTap feeds the monitor's own copy, lastRoute further down the ducker's.
    m_router.lastTap->play(second);
    // One second of sound fills about 16000 places in the ring, whatever the router's rate; 16 are
    // allowed to be missing.
    ASSERT_TRUE(testing::waitUntil([&] { return route.ring().size() >= 16000 - 16; }, 5000));
    EXPECT_FALSE(route.tap());
    // Once the ducker delivers, its copy is kept.
    for (std::size_t at = 0; at < second.size(); at += 1024) {
        const auto end = second.begin() + std::ptrdiff_t(std::min(second.size(), at + 1024));
        (void)m_router.lastRoute->play(std::vector<float>(second.begin() + std::ptrdiff_t(at), end));
    }
    // The same second again, now through the ducker, brings the ring to about 32000. This is only
    // a lower bound; that the copies are not both kept rests on the tap() check.
    ASSERT_TRUE(testing::waitUntil([&] { return route.ring().size() >= 32000 - 64; }, 5000));
    EXPECT_TRUE(route.tap()) << "the monitor's copy is no longer kept beside it";
    // The end of reading: the next run starts from the monitor's copy again.
    m_voices->setRouteRecording(false);
    EXPECT_FALSE(route.tap());
    // `route` is a local and is gone before TearDown runs, so the ducker is stopped while it still
    // exists.
    m_ducker.stop();
}

TEST_F(GameVoiceLinkTest, WithoutVoiceDetectionNothingListens)
{
    // The game does play here and the start succeeds, so only the switched-off detection can
    // explain that nobody listens.
    m_detection = false;
    m_router.playing = {kGamePid};
    ASSERT_TRUE(await(m_capture.start(SoundTarget{kGamePid, 7u})));
    EXPECT_FALSE(m_ducker.hasListener());
    EXPECT_FALSE(m_voices->listensItself());
}

TEST_F(GameVoiceLinkTest, AGameThatCannotBeHeardSaysGenderComesFromNamesOnly)
{
    // Nothing is set as playing, so the start fails although detection is on.
    const Result<void> silent = await(m_capture.start(SoundTarget{kGamePid, 7u}));
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.failure().userText, QString::fromUtf16(kGameAudioUnavailableStatus));
    EXPECT_FALSE(m_voices->listensItself());
}

TEST(ProfileChangeLog, TheUsersProfileNameCannotBreakTheLogLine)
{
    // A raw line break in the name would let its second half pass for a log entry with a date of
    // its own. The test leaves open how the break is written, as long as the name's start and the
    // suffix for restored settings stay.
    const QString line = profileChangeLogLine(QStringLiteral("Игра\n2026-01-01 forged"), true);
    EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("game profile → Игра"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" (settings restored)")));
}

}  // namespace
}  // namespace tolveramin
