/*
 * Feeds display times and character counts into a statistics object and checks what it keeps and
 * what show time it predicts. A sample has to pass plausibility limits to enter the shown list,
 * and a second list takes the part of that time in which speech was heard, as told by the context.
 * Predictions start from a default pace and switch to the median of the shown list. The context is
 * a fake, so the heard share and the audio detection flag are set by hand.
 */
#include "reader/display_statistics.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_line_assembly_context.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(DisplayStatistics, KeepsOnlyPlausibleDisplayTimes)
{
    struct Case {
        double seconds;
        qsizetype chars;
        bool kept;
    };
    // The rows sit on either side of the limits: 8 characters, 0.8 s, 15 s, and 0.03 to 0.3 s per
    // character, ends included. A rejected row breaks one limit at a time; 2.0 s for 7 characters
    // is 0.286 s per character, so its length alone rules it out.
    const Case cases[] = {
        {2.0, 20, true},     // 0.1 s per character
        {2.0, 7, false},     // too short a line to tell
        {0.79, 8, false},    // under 0.8 s
        {0.8, 8, true},
        {15.0, 50, true},
        {15.1, 60, false},   // over 15 s
        {1.5, 51, false},    // 0.0294 s per character
        {1.5, 50, true},     // 0.03
        {3.0, 10, true},     // 0.3
        {3.1, 10, false},    // 0.31
    };
    FakeLineAssemblyContext context;
    for (const Case& c : cases) {
        DisplayStatistics stats(context);
        stats.record(c.seconds, c.chars, std::nullopt);
        EXPECT_EQ(stats.shownSecondsPerChar().size(), c.kept ? 1u : 0u)
            << c.seconds << " s for " << c.chars;
    }
}

TEST(DisplayStatistics, ExpectedShowTimeUsesTheMedianOnceThreeSamplesAreKnown)
{
    FakeLineAssemblyContext context;
    DisplayStatistics stats(context);
    // 40 characters at the default 0.072 s: 2.88 s, plus 0.5.
    EXPECT_NEAR(stats.expectedShowTime(40), 3.38, 1e-9);
    // Short lines get at least 1.6 s.
    EXPECT_NEAR(stats.expectedShowTime(5), 2.1, 1e-9);

    stats.record(2.0, 20, std::nullopt);  // 0.10
    stats.record(4.0, 20, std::nullopt);  // 0.20
    EXPECT_NEAR(stats.expectedShowTime(40), 3.38, 1e-9);  // two samples are not enough
    stats.record(1.0, 20, std::nullopt);  // 0.05
    EXPECT_NEAR(stats.expectedShowTime(40), 40 * 0.10 + 0.5, 1e-9);
    // Sorted, the samples are 0.05, 0.10, 0.20 and 0.30; the third one gives 40 × 0.20 + 0.5 = 8.5
    // s.
    stats.record(6.0, 20, std::nullopt);  // 0.30: the upper of the two middle values counts
    EXPECT_NEAR(stats.expectedShowTime(40), 40 * 0.20 + 0.5, 1e-9);
}

TEST(DisplayStatistics, KeepsTheLastThirtySamples)
{
    FakeLineAssemblyContext context;
    DisplayStatistics stats(context);
    // The paces run from 0.05 to 0.22 s per character, all plausible, so the five missing samples
    // are due to the size cap, which drops the oldest.
    for (int i = 0; i < 35; ++i) stats.record(1.0 + 0.1 * i, 20, std::nullopt);
    ASSERT_EQ(stats.shownSecondsPerChar().size(), 30u);
    EXPECT_NEAR(stats.shownSecondsPerChar().front(), 1.5 / 20, 1e-9);  // the 6th sample
    EXPECT_NEAR(stats.shownSecondsPerChar().back(), 4.4 / 20, 1e-9);
}

TEST(DisplayStatistics, OriginalSpeechTimeComesFromTheHeardShare)
{
    struct Case {
        bool detection;
        bool since;
        SpeechShare heard;
        std::optional<double> kept;
    };
    const Case cases[] = {
        {true, true, {0.5, false}, 0.05},       // 2 s × 0.5 ÷ 20
        {false, true, {0.5, false}, std::nullopt},
        {true, false, {0.5, false}, std::nullopt},
        {true, true, {std::nullopt, false}, std::nullopt},  // not observed
        {true, true, {0.5, true}, std::nullopt},            // music dominated
        {true, true, {0.24, false}, std::nullopt},          // too little speech
        {true, true, {0.25, false}, std::nullopt},          // 0.025 s per character
        {true, true, {0.4, false}, 0.04},
    };
    FakeClock clock;
    for (const Case& c : cases) {
        FakeLineAssemblyContext context;
        context.audioDetection = c.detection;
        context.heard = c.heard;
        DisplayStatistics stats(context);
        const SteadyTime since = clock.now();
        stats.record(2.0, 20, c.since ? std::optional(since) : std::nullopt);
        // A missing or refused speech share doesn't cost the shown sample, which is stored in all
        // these cases.
        ASSERT_EQ(stats.shownSecondsPerChar().size(), 1u);
        if (!c.kept) {
            EXPECT_TRUE(stats.originalSecondsPerChar().empty());
            continue;
        }
        ASSERT_EQ(stats.originalSecondsPerChar().size(), 1u);
        EXPECT_NEAR(stats.originalSecondsPerChar().front(), *c.kept, 1e-9);
        // The share is asked for once, over a window that starts at `since` and lasts the display
        // time.
        ASSERT_EQ(context.shareAsked.size(), 1u);
        EXPECT_EQ(context.shareAsked[0].first, since);
        EXPECT_NEAR(secondsBetween(since, context.shareAsked[0].second), 2.0, 1e-9);
    }
}

}  // namespace
}  // namespace tolveramin
