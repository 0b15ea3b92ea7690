/*
 * Pins the numbers behind the look of surfaces and controls: glass, card filling, button feedback,
 * a column whose last child takes the free height, and a spring turned into an easing curve. The
 * surface and layout rules are static functions of their arguments, checked against tables. The
 * spring is checked against its own formula, by sampling the easing and comparing it with the
 * analytic value at the same moment.
 */
#include "ui/design/fill_last_layout.h"
#include "ui/design/spring_curve.h"
#include "ui/design/surface_rules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolveramin;

TEST(SurfaceRules, GlassRadiusIsCappedButStrengthFollowsTheRequest)
{
    struct Case { double requested, radius, strength; };
    // Two separate limits: the radius stops at 20, while the strength steps from 0.5 to 0.7 at a
    // requested 12. So 32 is drawn as 20 with 0.7, and 11.9 keeps its radius but drops to 0.5.
    for (const Case& c : {Case{32, 20, 0.7}, Case{20, 20, 0.7}, Case{12, 12, 0.7}, Case{11.9, 11.9, 0.5},
                          Case{10, 10, 0.5}, Case{0, 0, 0.5}}) {
        EXPECT_DOUBLE_EQ(SurfaceRules::glassRadius(c.requested), c.radius) << c.requested;
        EXPECT_DOUBLE_EQ(SurfaceRules::glassShineStrength(c.requested), c.strength) << c.requested;
    }
}

TEST(SurfaceRules, CardFillsByItsOwnSayElseByItsContainer)
{
    // No value at all and false are different answers: the first leaves it to the container, the
    // second refuses even inside one that fills.
    EXPECT_TRUE(SurfaceRules::cardFills(std::nullopt, true));
    EXPECT_FALSE(SurfaceRules::cardFills(std::nullopt, false));
    EXPECT_FALSE(SurfaceRules::cardFills(false, true));
    EXPECT_TRUE(SurfaceRules::cardFills(true, false));
}

TEST(SurfaceRules, ButtonScaleAndBrightnessPerState)
{
    struct Case { bool enabled, hovered, pressed, reduceMotion; double scale, brightness; };
    // Pressing outranks hovering: with both, the button shrinks to 0.965 and loses the hover's
    // brightness.
    const Case cases[] = {
        {true, false, false, false, 1.0, 0.0},
        {true, true, false, false, 1.015, 0.06},
        {true, true, true, false, 0.965, 0.0},
        {true, false, true, false, 0.965, 0.0},
        // Reduced motion: brightens, never scales.
        {true, true, false, true, 1.0, 0.06},
        {true, true, true, true, 1.0, 0.0},
        // Disabled: neither, hovered or pressed.
        {false, true, false, false, 1.0, 0.0},
        {false, true, true, false, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.hovered << c.pressed << c.reduceMotion);
        EXPECT_DOUBLE_EQ(SurfaceRules::buttonScale(c.enabled, c.hovered, c.pressed, c.reduceMotion), c.scale);
        // Brightness does not take the reduced motion flag, since that setting only stops the
        // scaling.
        EXPECT_DOUBLE_EQ(SurfaceRules::buttonBrightness(c.enabled, c.hovered, c.pressed), c.brightness);
    }
}

TEST(FillLastLayout, LastChildTakesTheSurplusAndNoneIsShrunk)
{
    using Slot = FillLastLayout::Slot;
    struct Case { QList<double> heights; double bounds; QList<Slot> placed; };
    // With gaps of 10 the third child starts at 100 + 10 + 50 + 10 = 170 and gets 400 − 170 = 230.
    // In a height of 100 it keeps its 80 and ends at 250, beyond the bounds.
    const Case cases[] = {
        {{100, 50, 80}, 400, {{0, 100}, {110, 50}, {170, 230}}},
        {{100, 50, 80}, 100, {{0, 100}, {110, 50}, {170, 80}}},  // taller content keeps its heights
        {{60}, 300, {{0, 300}}},
        {{}, 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heights.size());
        EXPECT_EQ(FillLastLayout::place(c.heights, 10, 0, c.bounds), c.placed);
    }
    // With a start of 7 the last child begins at 7 + 20 + 5 = 32 and reaches down to 7 + 100 =
    // 107, which makes 75.
    EXPECT_EQ(FillLastLayout::place({20, 20}, 5, 7, 100).last(), (Slot{32, 75}));
    // 230 of children and two gaps of 10. The last argument is a lower limit: 400 wins over 250
    // below, and an empty list asks for just that limit.
    EXPECT_DOUBLE_EQ(FillLastLayout::requestedHeight({100, 50, 80}, 10, 0), 250);
    EXPECT_DOUBLE_EQ(FillLastLayout::requestedHeight({100, 50, 80}, 10, 400), 400);
    EXPECT_DOUBLE_EQ(FillLastLayout::requestedHeight({}, 10, 40), 40);
}

TEST(SpringCurve, EasingFollowsTheAnalyticDampedSpring)
{
    // Damping stays below 1 in every row; at 1 the overshoot formula below would divide by zero.
    struct Case { double response, damping; };
    for (const Case& c : {Case{0.25, 0.7}, Case{0.18, 0.75}, Case{0.5, 0.85}}) {
        SCOPED_TRACE(testing::Message() << c.response << "/" << c.damping);
        const SpringCurve spring(c.response, c.damping);
        const QEasingCurve easing = spring.easing();
        double worst = 0;
        for (int i = 0; i <= 400; ++i) {
            const double p = i / 400.0;
            // Progress 1 stands for the settling time, so progress p is compared with the spring
            // at p times that time.
            worst = std::max(worst, std::abs(easing.valueForProgress(p) - spring.value(p * spring.settleSeconds())));
        }
        EXPECT_LT(worst, 0.01);
        // The end must be exactly 1, though the spring itself may still be up to 0.1 % away then.
        EXPECT_DOUBLE_EQ(easing.valueForProgress(1.0), 1.0);
        // Underdamped: it overshoots by e^(−ζπ/√(1−ζ²)).
        const double overshoot = std::exp(-c.damping * M_PI / std::sqrt(1 - c.damping * c.damping));
        double peak = 0;
        for (int i = 0; i <= 1000; ++i) peak = std::max(peak, easing.valueForProgress(i / 1000.0));
        // For a damping of 0.7 the overshoot is about 0.046, so the curve peaks near 1.046.
        EXPECT_NEAR(peak - 1, overshoot, 0.005);
        // Settled means within 0.1 % from then on.
        EXPECT_LT(std::abs(1 - spring.value(spring.settleSeconds())), 0.001);
    }
    // Stiffer springs settle sooner.
    EXPECT_LT(SpringCurve(0.18, 0.75).durationMs(), SpringCurve(0.5, 0.85).durationMs());
}
