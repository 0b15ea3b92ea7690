// GameAudioRoute: the last 20 s of the game's sound at 16 kHz, from one source at a time.
#include "video/game_audio_route.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tolveramin {
namespace {

TEST(GameAudioRoute, BlocksAreKeptAt16kHz)
{
    // The fake clock lets the test set the time that ringEnd() reports; until a block has been
    // kept, that is kDistantPast.
    FakeClock clock;
    GameAudioRoute route(clock);
    EXPECT_EQ(route.ringEnd(), kDistantPast);
    struct Case { std::size_t count; double rate; std::size_t added; };
    std::size_t kept = 0;
    // A block keeps its duration, not its sample count: 480 samples at 48 kHz last 10 ms and
    // become 160, while 100 at 8 kHz become 200. A zero or negative rate, or an empty block, adds
    // nothing.
    for (const Case c : {Case{480, 48000, 160}, Case{441, 44100, 160}, Case{100, 16000, 100}, Case{100, 8000, 200},
                         Case{480, 0, 0}, Case{480, -1, 0}, Case{0, 48000, 0}}) {
        std::vector<float> block(c.count, 0.25f);
        route.record(block, c.rate);
        kept += c.added;
        EXPECT_EQ(route.ring().size(), kept) << c.count << " at " << c.rate;
    }
    clock.advance(1);
    route.record(std::vector<float>(48, 0.1f), 48000);
    EXPECT_EQ(route.ringEnd(), clock.now());
}

TEST(GameAudioRoute, SamplesBetweenInputSamplesLieOnTheLineBetweenThem)
{
    GameAudioRoute route;
    // 24 kHz: every second output sample falls half-way between two input samples.
    const std::vector<float> ramp = {0, 3, 6, 9, 12, 15};
    route.record(ramp, 24000);
    // Each output sample advances 24000 / 16000 = 1.5 input samples, so the positions are 0, 1.5,
    // 3 and 4.5, and on a ramp of 3 per sample they read 0, 4.5, 9 and 13.5.
    EXPECT_EQ(route.ring(), (std::vector<float>{0, 4.5f, 9, 13.5f}));
}

TEST(GameAudioRoute, OnlyTheNewest20SecondsStay)
{
    GameAudioRoute route;
    std::vector<float> second(16000);
    for (int s = 0; s < 23; ++s) {
        // Each sample holds its own index in the stream, so the ring's two ends show exactly which
        // seconds were dropped.
        std::iota(second.begin(), second.end(), float(s * 16000));
        route.record(second, 16000);
    }
    const auto ring = route.ring();
    ASSERT_EQ(ring.size(), GameAudioRoute::kRingSamples);
    EXPECT_EQ(ring.front(), float(3 * 16000));
    EXPECT_EQ(ring.back(), float(23 * 16000 - 1));
}

TEST(GameAudioRoute, ThePitchMonitorsStreamIsKeptOnlyWhileTheDuckerDeliversNone)
{
    GameAudioRoute route;
    const std::vector<float> block(160, 0.5f);
    route.recordUnlessTapped(block, 16000);
    EXPECT_EQ(route.ring().size(), 160u);
    route.setTap(true);
    EXPECT_TRUE(route.tap());
    route.recordUnlessTapped(block, 16000);
    EXPECT_EQ(route.ring().size(), 160u);
    // The tap holds back recordUnlessTapped() alone; record() still adds its 160 samples.
    route.record(block, 16000);
    EXPECT_EQ(route.ring().size(), 320u);
}

}  // namespace
}  // namespace tolveramin
