/*
 * Exercises the ducker with a fake router and a hand-driven clock, then the ring buffer and the
 * fan-out that passes samples to a listener. Ducking goes one of two ways: a route that sends the
 * sound through the voice-band stage, or a volume plus a tap for listening. updateDucking reads
 * the settings and sets the target, while the hold and the volume ramp move on in tick, so the
 * tests advance clock and ducker together. Samples reach the listener on another thread, which is
 * why those tests lock, wait or use atomics.
 */
#include "reader/game_audio_ducker.h"
#include "reader/game_audio_fanout.h"
#include "core/game_loudness.h"
#include "reader/sample_ring.h"

#include "fakes/fake_audio_router.h"
#include "fakes/fake_clock.h"
#include "qstring_printer.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numeric>
#include <semaphore>

namespace tolveramin {
namespace {

constexpr qint64 kGamePid = 4242;

TEST(DuckTiming, SmoothnessChoosesHoldFallAndRise)
{
    struct Case {
        int smoothness;
        DuckTiming timing;
    };
    // The columns are hold, fall and rise in seconds; numbers outside 0 to 2 get the values of 1.
    const Case cases[] = {
        {0, {0.15, 0.06, 0.25}},
        {1, {0.45, 0.12, 0.5}},
        {2, {0.9, 0.3, 1.2}},
        {7, {0.45, 0.12, 0.5}},
        {-1, {0.45, 0.12, 0.5}},
    };
    for (const Case& c : cases) EXPECT_EQ(DuckTiming::forSmoothness(c.smoothness), c.timing) << c.smoothness;
}

class GameAudioDuckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        router.playing = {kGamePid};
        ducker.setTimerDriven(false);
        ducker.setSettingsSource([this] { return settings; });
    }

    // Ticks every 20 ms for `seconds`, as the ducker's timer does.
    void run(double seconds)
    {
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) {
            clock.advance(0.02);
            ducker.tick();
        }
    }

    FakeAudioRouter router;
    FakeClock clock;
    DuckSettings settings;
    GameAudioDucker ducker{router, clock};
    const AudioApplication game{kGamePid, std::nullopt, QStringLiteral("game")};
};

TEST_F(GameAudioDuckerTest, UpdateDuckingAppliesTheSettingsToTheStage)
{
    struct Case {
        const char* name;
        DuckSettings settings;
        float target;
        bool speechOnly, removeVoice;
    };
    auto with = [](auto change) {
        DuckSettings s;
        change(s);
        return s;
    };
    // The level is clamped to 0…1, switching ducking off leaves the target at 1, and the voice is
    // removed when ducking, speech only and removal are all on.
    const Case cases[] = {
        {"defaults", DuckSettings{}, 0.15f, true, false},
        {"ducking off keeps the sound", with([](DuckSettings& s) { s.duckOriginal = false; }), 1.0f, true, false},
        {"level above 1", with([](DuckSettings& s) { s.duckLevel = 1.7; }), 1.0f, true, false},
        {"level below 0", with([](DuckSettings& s) { s.duckLevel = -0.3; }), 0.0f, true, false},
        {"voice removal with all three", with([](DuckSettings& s) { s.removeVoice = true; }), 0.15f, true, true},
        {"voice removal without speech only",
         with([](DuckSettings& s) { s.removeVoice = true; s.duckSpeechOnly = false; }), 0.15f, false, false},
        {"voice removal without ducking",
         with([](DuckSettings& s) { s.removeVoice = true; s.duckOriginal = false; }), 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = c.settings;
        ducker.updateDucking(true);
        EXPECT_FLOAT_EQ(ducker.targetGain(), c.target);
        EXPECT_EQ(ducker.speechOnly(), c.speechOnly);
        EXPECT_EQ(ducker.removeVoice(), c.removeVoice);
        ducker.updateDucking(false);
        // Well past the 0.45 s hold, so the next case begins with the target at 1.
        run(1.0);
        EXPECT_FLOAT_EQ(ducker.targetGain(), 1.0f) << "back after the hold";
    }
}

TEST_F(GameAudioDuckerTest, WholeSoundFallsHoldsAndRisesWithItsTimeConstants)
{
    settings.duckSpeechOnly = false;
    ASSERT_TRUE(ducker.start(game));
    EXPECT_EQ(router.log.volumesOpen, 1);
    EXPECT_EQ(router.log.tapsOpen, 1);
    EXPECT_FALSE(ducker.isRouted());

    ducker.updateDucking(true);
    run(0.12);
    EXPECT_NEAR(ducker.volumeFactor(), 1.0 - 0.85 * (1.0 - std::exp(-1.0)), 1e-3) << "63 % after one time constant";
    run(0.38);
    EXPECT_NEAR(20 * std::log10(ducker.volumeFactor()), -16, 0.5) << "about 16 dB down after 0.5 s";

    ducker.updateDucking(false);
    const double ducked = ducker.volumeFactor();
    // 22 ticks give 0.44 s, just inside the 0.45 s hold; the next tick, at 0.46 s, ends it. Until
    // then the target stays 0.15, so the fall goes on.
    run(0.44);
    EXPECT_TRUE(ducker.restorePending());
    EXPECT_LT(ducker.volumeFactor(), ducked) << "still falling during the hold";
    run(0.02);
    EXPECT_FALSE(ducker.restorePending());
    EXPECT_FLOAT_EQ(ducker.targetGain(), 1.0f);
    const double atRise = ducker.volumeFactor();
    run(0.5);
    EXPECT_NEAR(ducker.volumeFactor(), 1.0 - (1.0 - atRise) * std::exp(-1.0), 0.01) << "63 % of the rise after 0.5 s";
    run(3.0);
    // 3.5 s is seven rise constants, which leaves about 0.85 × e^(−7) = 0.0008 to go; the exact
    // 1.0 means the ducker snaps to full volume at the end of a rise.
    EXPECT_EQ(ducker.volumeFactor(), 1.0);
    EXPECT_EQ(router.log.factors.back(), 1.0);
}

TEST_F(GameAudioDuckerTest, ALineInsideTheHoldCancelsTheRise)
{
    settings.duckSpeechOnly = false;
    ASSERT_TRUE(ducker.start(game));
    ducker.updateDucking(true);
    run(1.0);
    ducker.updateDucking(false);
    run(0.3);
    ducker.updateDucking(true);
    EXPECT_FALSE(ducker.restorePending());
    const qsizetype before = router.log.factors.size();
    run(2.0);
    for (qsizetype i = before; i < router.log.factors.size(); ++i) EXPECT_LT(router.log.factors[i], 0.16);
    EXPECT_FLOAT_EQ(ducker.targetGain(), 0.15f);
}

TEST_F(GameAudioDuckerTest, FailedStartsSayWhyInTheModesWords)
{
    // Process 1 isn't in `playing`, so the router reports no sound; the flag given to
    // duckingFailedStatus then picks the wording.
    const auto noAudio = ducker.start(AudioApplication{1, std::nullopt, {}});
    ASSERT_FALSE(noAudio);
    EXPECT_FALSE(ducker.isActive());
    EXPECT_EQ(duckingFailedStatus(noAudio.failure(), false),
              QStringLiteral("Субтитры читаются, но звук игры не приглушается: У приложения ещё нет звука — "
                             "подключись к PS5 и нажми «Начать» снова."));
    EXPECT_EQ(duckingFailedStatus(noAudio.failure(), true),
              QStringLiteral("Не удалось перехватить звук окна: У приложения ещё нет звука — подключись к PS5 и "
                             "нажми «Начать» снова."));

    router.failure = Failure{FailureKind::NotFound, QStringLiteral("Не найдено устройство вывода звука."), {}};
    EXPECT_EQ(ducker.start(game).failure().userText, QStringLiteral("Не найдено устройство вывода звука."));
    // A sentence meant for the user, as in the case above, passes through as it is, while a
    // missing sound server is reworded with the failed step and a code.
    router.failure = Failure{FailureKind::NoSoundServer, QStringLiteral("…"), QStringLiteral("audio: connect failed")};
    const auto noServer = ducker.start(game);
    EXPECT_TRUE(noServer.failure().userText.startsWith(QStringLiteral("Не удалось перехватить звук игры (route, код ")))
        << qPrintable(noServer.failure().userText);
    EXPECT_EQ(router.log.routesOpen + router.log.volumesOpen + router.log.tapsOpen, 0) << "nothing left half made";
}

TEST_F(GameAudioDuckerTest, VoiceBandRouteCopiesTheSoundToTheListenerBeforeTheGain)
{
    std::mutex lock;
    std::vector<float> heard;
    ducker.setOnSamples([&](std::span<const float> mono, double rate) {
        std::lock_guard guard(lock);
        heard.insert(heard.end(), mono.begin(), mono.end());
        EXPECT_EQ(rate, 48000);
    });
    QSignalSpy active(&ducker, &GameAudioDucker::activeChanged);
    ASSERT_TRUE(ducker.start(game));
    EXPECT_TRUE(ducker.isRouted());
    EXPECT_EQ(active.count(), 1);
    // The lowest level makes the output differ clearly from the input: a listener fed after the
    // gain would hear about 0.26 instead of 0.4.
    settings.duckLevel = 0.0;
    ducker.updateDucking(true);

    // This level is shared by the whole process, so what earlier tests left has to go before the
    // sum below can start at −60 dB.
    GameLoudness::shared().reset();
    // 0.1 s of stereo with constant 0.6 and 0.2: the mean is 0.4 and the mean square (0.36 + 0.04)
    // ÷ 2 = 0.2, or −7 dB.
    std::vector<float> block(2 * 4800);
    for (std::size_t i = 0; i < 4800; ++i) {
        block[2 * i] = 0.6f;
        block[2 * i + 1] = 0.2f;
    }
    std::vector<float> out;
    for (std::size_t i = 1; i <= 21; ++i) {
        out = router.lastRoute->play(block);
        // Paced as a sound server would: the next block comes after the listener had this one.
        ASSERT_TRUE(testing::waitUntil([&] {
            std::lock_guard guard(lock);
            return heard.size() == i * 4800;
        }));
    }
    {
        std::lock_guard guard(lock);
        EXPECT_FLOAT_EQ(heard.back(), 0.4f) << "the mean of the two channels, before any gain";
    }
    // A steady level is outside the voice band: it falls by the 35 % limit only.
    EXPECT_NEAR(out[out.size() - 2] + out.back(), 2 * 0.65 * 0.4, 0.01);
    // 21 blocks of 0.1 s pulled from -60 dB towards the input's level with 1.5 s smoothing.
    const double level = 20 * std::log10(std::sqrt(0.2));
    // (1 − 0.1 ÷ 1.5)^21 is 0.235, so −60 dB has come up to about −19.4 dB.
    EXPECT_NEAR(GameLoudness::shared().db(), level + (-60 - level) * std::pow(1.0 - 0.1 / 1.5, 21), 0.05);

    ducker.stop();
    EXPECT_EQ(router.log.routesOpen, 0);
    EXPECT_EQ(active.count(), 2);
}

TEST_F(GameAudioDuckerTest, SwitchingSpeechOnlyWhileCapturingTakesTheOtherWay)
{
    ASSERT_TRUE(ducker.start(game));
    EXPECT_EQ(router.log.routesOpen, 1);
    settings.duckSpeechOnly = false;
    // Applying the changed setting closes the route and opens the volume in this one call, while
    // the capture stays active.
    ducker.updateDucking(true);
    EXPECT_TRUE(ducker.isActive());
    EXPECT_EQ(router.log.routesOpen, 0);
    EXPECT_EQ(router.log.volumesOpen, 1);
    run(1.0);
    EXPECT_LT(ducker.volumeFactor(), 0.16) << "the line that caused the switch is ducked";
    ducker.stop();
    EXPECT_EQ(router.log.volumesOpen + router.log.tapsOpen, 0);
}

TEST(SampleRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit)
{
    SampleRing ring(6);  // 8
    EXPECT_EQ(ring.capacity(), 8u);
    std::vector<float> in(5);
    std::iota(in.begin(), in.end(), 1.0f);
    EXPECT_EQ(ring.write(in), 5u);
    std::vector<float> out(3);
    EXPECT_EQ(ring.read(out), 3u);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
    // Two samples are left after the read, so five more make seven; the write runs past the last
    // place and goes on at the first.
    EXPECT_EQ(ring.write(in), 5u);  // wraps
    // What doesn't fit is refused and older samples are not written over: the 1 kept here is the
    // last value read below.
    EXPECT_EQ(ring.write(in), 1u) << "only one place left";
    std::vector<float> all(16);
    EXPECT_EQ(ring.read(all), 8u);
    EXPECT_EQ(std::vector<float>(all.begin(), all.begin() + 8), (std::vector<float>{4, 5, 1, 2, 3, 4, 5, 1}));
}

TEST(GameAudioFanOut, ASlowListenerLosesTheNewestSamplesNotTheAudioThread)
{
    // Declared outside the inner block, so they outlive the fan-out whose thread uses them.
    std::binary_semaphore release(0);
    std::atomic<std::size_t> heard{0};
    FakeClock clock;
    {
        GameAudioFanOut fanOut(clock, [&](std::span<const float> mono, double) {
            // `heard` is still 0 for the first chunk alone, so one release is enough to let the
            // listener run on.
            if (heard.load() == 0) release.acquire();  // stuck on the first chunk
            heard += mono.size();
        });
        const std::vector<float> block(2 * 48000, 0.1f);  // one second of stereo
        // The calls return although the listener is stuck; what can't be held for it is dropped
        // and counted.
        for (int i = 0; i < 3; ++i) fanOut.samplesArrived(block, AudioFormat{48000, 2});
        EXPECT_GT(fanOut.droppedSamples(), 0u);
        release.release();
        // Each of the 144000 mono samples must end up as delivered or dropped, with none lost
        // uncounted.
        ASSERT_TRUE(testing::waitUntil([&] { return fanOut.deliveredSamples() + fanOut.droppedSamples() == 3 * 48000; }));
        EXPECT_EQ(heard.load(), fanOut.deliveredSamples());
    }
}

}  // namespace
}  // namespace tolveramin
