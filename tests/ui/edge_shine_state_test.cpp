/*
 * Drives the state behind a shining edge by hand: strength, live and visible go in, and opacity,
 * fade time, spinning and a pending pause come out. Hiding takes two steps, a fade that begins
 * while the shine still turns and a later stop, and showing it again in between cancels the stop.
 * No test waits for a timer.
 */
#include "ui/design/edge_shine_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tolveramin;

TEST(EdgeShineState, FirstUpdateHidesAndStopsWithoutAFade)
{
    EdgeShineState shine;
    QSignalSpy spinning(&shine, &EdgeShineState::spinningChanged);
    // The first apply settles the hidden state with no fade time and no spinning signal, so
    // nothing animates at creation.
    shine.apply();
    EXPECT_EQ(shine.opacity(), 0);
    EXPECT_EQ(shine.fadeMs(), 0);
    EXPECT_FALSE(shine.spinning());
    EXPECT_FALSE(shine.pausePending());
    EXPECT_EQ(spinning.count(), 0);
}

TEST(EdgeShineState, HoverFadesInTurnsFadesOutAndStopsLater)
{
    EdgeShineState shine;
    shine.setStrength(0.7);
    shine.apply();
    shine.setLive(true);
    shine.setVisible(true);  // pointer enters
    EXPECT_DOUBLE_EQ(shine.opacity(), 0.7);
    EXPECT_EQ(shine.fadeMs(), EdgeShineState::kShowMs);
    EXPECT_TRUE(shine.spinning());

    shine.setStrength(0.5);  // while shown: follows at once
    EXPECT_DOUBLE_EQ(shine.opacity(), 0.5);
    EXPECT_EQ(shine.fadeMs(), 0);

    shine.setLive(false);
    shine.setVisible(false);  // pointer leaves: fades out still turning, stops later
    EXPECT_EQ(shine.opacity(), 0);
    EXPECT_EQ(shine.fadeMs(), EdgeShineState::kHideMs);
    EXPECT_TRUE(shine.spinning());
    EXPECT_TRUE(shine.pausePending());
    // Called directly in place of waiting out the delay; the turning ends here and not when the
    // fade begins.
    shine.pauseNow();
    EXPECT_FALSE(shine.spinning());
}

TEST(EdgeShineState, ReenteringWithinTheDelayCancelsThePause)
{
    EdgeShineState shine;
    shine.apply();
    shine.setLive(true);
    shine.setVisible(true);
    shine.setLive(false);
    shine.setVisible(false);
    // Without a pending pause the re-entry below would have nothing to cancel.
    ASSERT_TRUE(shine.pausePending());
    shine.setLive(true);
    shine.setVisible(true);
    EXPECT_FALSE(shine.pausePending());
    EXPECT_TRUE(shine.spinning());
}

TEST(EdgeShineState, ReducedMotionShowsTheGlintStill)
{
    EdgeShineState shine;
    shine.apply();
    shine.setVisible(true);  // live stays false
    EXPECT_GT(shine.opacity(), 0);
    EXPECT_FALSE(shine.spinning());
}

TEST(EdgeShineState, PhasesDiffer)
{
    // Two objects made one after the other must start at different points of the turn, each within
    // 0 up to but not including 1.
    EdgeShineState a, b;
    EXPECT_GE(a.phase(), 0);
    EXPECT_LT(a.phase(), 1);
    EXPECT_NE(a.phase(), b.phase());
}
