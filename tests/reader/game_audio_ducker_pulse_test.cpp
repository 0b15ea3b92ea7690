// The ducker on the real PulseAudio of scripts/test-env: a "game" plays a tone, the level is
// measured on the output's monitor.
#include "reader/game_audio_ducker.h"

#include "platform/linux/pulse_audio_router.h"
#include "platform/sound_fixture.h"
#include "fakes/fake_clock.h"
#include "qstring_printer.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using testing::GameProcess;
using testing::MonitorMeter;

double dbOf(double factor) { return 20.0 * std::log10(factor); }

class GameAudioDuckerPulseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also leaves out the test body, so machines without a sound server
        // don't fail here.
        if (!testing::haveSoundServer()) GTEST_SKIP() << "needs the PulseAudio of scripts/test-env";
        ASSERT_TRUE(m_dir.isValid());
        m_sink = std::make_unique<testing::PrivateSink>();
        ASSERT_TRUE(m_sink->ok());
        m_meterOwner = std::make_unique<MonitorMeter>(m_sink->name());
        PulseAudioRouter::Options options;
        options.stateFile = m_dir.filePath(QStringLiteral("audio-routing.json"));
        // The process id keeps the sinks of test programs running side by side apart.
        options.duckSinkName = QStringLiteral("tolveramin_duck_%1").arg(QCoreApplication::applicationPid());
        m_router = std::make_unique<PulseAudioRouter>(options);
        m_ducker = std::make_unique<GameAudioDucker>(*m_router, m_clock);
        // Sound plays in real time, but the ducker's hold and its volume ramp follow the fake
        // clock, so the whole-sound volume stands still between advance calls and can be measured
        // at leisure.
        m_ducker->setTimerDriven(false);
        m_ducker->setSettingsSource([this] { return m_settings; });
    }

    // Starts a game playing `frame(t)` and waits until the monitor hears it.
    void startGame(const std::function<std::pair<double, double>(double)>& frame)
    {
        const QString wav = m_dir.filePath(QStringLiteral("game.wav"));
        ASSERT_TRUE(testing::writeStereoWav(wav, 120, frame));
        m_game = std::make_unique<GameProcess>(wav, m_sink->name());
        ASSERT_TRUE(m_meter().waitForLevel([](double db) { return db > -20; }));
        // Later levels are compared with this measured one, so the meter's own scale drops out.
        m_baseDb = m_meter().levelDb(0.4);
    }

    void advance(double seconds)
    {
        // Rounded, because a quotient like 0.38 ÷ 0.02 may come out just under 19 and a plain cast
        // would lose a tick.
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) {
            m_clock.advance(0.02);
            m_ducker->tick();
        }
    }

    // Waits until the monitor's level is steady near `db`.
    ::testing::AssertionResult levelNear(double db, double tolerance)
    {
        if (m_meter().waitForLevel([&](double level) { return std::abs(level - db) < tolerance; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "wanted " << db << " dB, hear " << m_meter().levelDb(0.4) << " dB";
    }

    MonitorMeter& m_meter() { return *m_meterOwner; }
    AudioApplication game() const { return AudioApplication{m_game->pid(), std::nullopt, {}}; }

    // Destruction runs from the bottom up: the game ends first, then the ducker goes before the
    // router it refers to, and the sink goes after the things that use it.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    DuckSettings m_settings;
    std::unique_ptr<testing::PrivateSink> m_sink;
    std::unique_ptr<MonitorMeter> m_meterOwner;
    std::unique_ptr<PulseAudioRouter> m_router;
    std::unique_ptr<GameAudioDucker> m_ducker;
    std::unique_ptr<GameProcess> m_game;
    double m_baseDb = 0;
};

TEST_F(GameAudioDuckerPulseTest, WholeSoundFallsSixteenDecibelsHoldsAndComesBack)
{
    startGame([](double t) {
        const double v = 0.5 * testing::sineAt(440, t);
        return std::pair{v, v};
    });
    m_settings.duckSpeechOnly = false;
    ASSERT_TRUE(m_ducker->start(game()));

    m_ducker->updateDucking(true);
    advance(0.12);
    // One fall constant has passed: the factor is 1 − 0.85 × 0.632 = 0.463, or −6.7 dB.
    EXPECT_TRUE(levelNear(m_baseDb + dbOf(1.0 - 0.85 * (1.0 - std::exp(-1.0))), 1.0)) << "63 % after 0.12 s";
    // With 0.5 s passed in all, 0.15 + 0.85 × e^(−0.5 ÷ 0.12) = 0.163, which is −15.7 dB.
    advance(0.38);
    EXPECT_TRUE(levelNear(m_baseDb - 16, 1.0)) << "about 16 dB down after 0.5 s";

    m_ducker->updateDucking(false);
    // The default hold is 0.45 s, so at 0.3 s the restore is still pending and the next
    // updateDucking(true) withdraws it.
    advance(0.3);
    m_ducker->updateDucking(true);  // the next line, inside the hold
    advance(1.0);
    EXPECT_TRUE(levelNear(m_baseDb + dbOf(0.15), 1.0)) << "the rise was cancelled";

    m_ducker->updateDucking(false);
    // 22 ticks reach 0.44 s, one short of the hold's end; the 23rd, at 0.46 s, starts the rise,
    // and 0.5 s later the factor is 1 − 0.85 × 0.368 = 0.687, or −3.3 dB.
    advance(0.44);
    EXPECT_TRUE(levelNear(m_baseDb + dbOf(0.15), 1.0)) << "held";
    advance(0.02 + 0.5);
    EXPECT_TRUE(levelNear(m_baseDb + dbOf(1.0 - 0.85 * std::exp(-1.0)), 1.0)) << "63 % of the rise after 0.5 s";
    advance(3.0);
    EXPECT_TRUE(levelNear(m_baseDb, 0.5)) << "back where it was";

    m_ducker->stop();
    EXPECT_TRUE(levelNear(m_baseDb, 0.5));
}

TEST_F(GameAudioDuckerPulseTest, VoiceOnlyLowersTheCentreVoiceBandAndKeepsTheSides)
{
    // A voice in the centre, music on the sides.
    startGame([](double t) {
        const double centre = 0.3 * testing::sineAt(1100, t);
        const double side = 0.3 * testing::sineAt(150, t);
        return std::pair{centre + side, centre - side};
    });
    ASSERT_TRUE(m_ducker->start(game()));
    ASSERT_TRUE(m_ducker->isRouted());
    // Looks at one tone in the mid or the side over the last 0.4 s, so voice and music can be told
    // apart in a single mix.
    auto tone = [&](double hz, bool side) { return testing::toneDb(m_meter().last(0.4), hz, side); };
    // Through the route, not yet ducked: both as played (amplitude 0.3).
    const double voice = dbOf(0.3), music = dbOf(0.3);
    ASSERT_TRUE(testing::waitUntil([&] {
        return std::abs(tone(1100, false) - voice) < 0.5 && std::abs(tone(150, true) - music) < 0.5;
    })) << tone(1100, false) << " " << tone(150, true);

    // No advance call follows: on this route the gain ramps inside the audio path in real time, so
    // waiting is enough.
    m_ducker->updateDucking(true);
    // Both at once, over one window: a gap in the sound would lower the sides too.
    EXPECT_TRUE(testing::waitUntil([&] {
        // The centre should go from −10.5 to about −26.9 dB. The sides keep 1 − 0.35 × 0.85 = 0.70
        // of their level, which is −3.1 dB and lies within the 1 dB allowed around 0.65.
        return std::abs(tone(1100, false) - (voice + dbOf(0.15))) < 1.5
               && std::abs(tone(150, true) - (music + dbOf(0.65))) < 1.0;
    })) << "voice " << voice << " → " << tone(1100, false) << ", music " << music << " → " << tone(150, true)
        << "; the sides fall by the 35 % limit, the voice band to the duck level";

    m_ducker->stop();
    ASSERT_TRUE(testing::waitUntil([&] { return std::abs(tone(1100, false) - voice) < 0.5; }));
}

TEST_F(GameAudioDuckerPulseTest, VoiceRemovalTakesTheCentreVoiceOutWhileNothingIsSpoken)
{
    startGame([](double t) {
        const double centre = 0.3 * testing::sineAt(1100, t);
        const double side = 0.3 * testing::sineAt(150, t);
        return std::pair{centre + side, centre - side};
    });
    m_settings.removeVoice = true;
    ASSERT_TRUE(m_ducker->start(game()));
    auto tone = [&](double hz, bool side) { return testing::toneDb(m_meter().last(0.4), hz, side); };
    // With false the duck target stays at 1, so a missing centre comes from voice removal and not
    // from ducking.
    m_ducker->updateDucking(false);  // as the panel does when the switch changes
    // Both at once, over one window: a gap in the sound would also silence the centre.
    EXPECT_TRUE(testing::waitUntil([&] { return tone(1100, false) < -40 && std::abs(tone(150, true) - dbOf(0.3)) < 0.5; }))
        << "centre " << tone(1100, false) << ", sides " << tone(150, true) << " (whole: " << dbOf(0.3) << ")";
}

TEST_F(GameAudioDuckerPulseTest, AWindowWithoutSoundGivesTheNoAudioText)
{
    // A living process that plays nothing: the id is valid, but the router finds no sound to
    // capture.
    QProcess silent;
    silent.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(silent.waitForStarted());
    // The two settings open the sound in different ways, by route or by volume, but the failure
    // has to read the same in both.
    for (bool speechOnly : {true, false}) {
        m_settings.duckSpeechOnly = speechOnly;
        const Result<void> started = m_ducker->start(AudioApplication{silent.processId(), std::nullopt, {}});
        ASSERT_FALSE(started);
        EXPECT_EQ(duckingFailedStatus(started.failure(), false),
                  QStringLiteral("Субтитры читаются, но звук игры не приглушается: У приложения ещё нет звука — "
                                 "подключись к PS5 и нажми «Начать» снова."));
        EXPECT_FALSE(m_ducker->isActive());
    }
    silent.kill();
    silent.waitForFinished();
}

}  // namespace
}  // namespace tolveramin
