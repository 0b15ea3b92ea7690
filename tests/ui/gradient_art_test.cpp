#include "ui/design/drift_pose.h"
#include "ui/design/gradient_art.h"
#include "ui/design/gradient_style.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace tolveramin;

TEST(GradientStyle, TwelvePresetsInTheFixedOrderWithTheirValues)
{
    const QStringList expected{"ember", "lime", "emerald", "aqua", "orchid", "flare",
                               "wave", "neon", "sunrise", "dusk", "azure", "rose"};
    QStringList names;
    for (const GradientStyle& s : GradientStyle::all()) names << s.name;
    EXPECT_EQ(names, expected);

    struct Row { const GradientStyle& style; float phase; std::uint32_t glow, first, centre, last; };
    const Row rows[] = {
        {GradientStyle::ember(), 0.0f, 0xFF7A3A, 0xE8401C, 0xE8260C, 0xFF7A2E},
        {GradientStyle::lime(), 1.1f, 0xE6FF5A, 0xD8F23A, 0x7A3CFF, 0xD8F23A},
        {GradientStyle::flare(), 2.8f, 0x5AC8FF, 0x4AB8F0, 0xFF5A1A, 0x061420},
        {GradientStyle::sunrise(), 2.0f, 0x8A8AFF, 0xF0408A, 0xFFF0F8, 0x5A5AF8},
        {GradientStyle::azure(), 2.6f, 0x6AA0FF, 0x101A5A, 0x7AC8FF, 0x101A5A},
        {GradientStyle::rose(), 1.3f, 0xFF7AA0, 0x0A1A10, 0x080206, 0x0A1A10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style.name.toStdString());
        EXPECT_EQ(r.style.phase, r.phase);
        EXPECT_EQ(r.style.glow, r.glow);
        EXPECT_EQ(r.style.colors[0], r.first);
        EXPECT_EQ(r.style.colors[4], r.centre);
        EXPECT_EQ(r.style.colors[8], r.last);
    }
    EXPECT_EQ(&GradientStyle::named("dusk"), &GradientStyle::dusk());
    EXPECT_EQ(&GradientStyle::named("no such"), &GradientStyle::ember());
}

TEST(GradientArt, MeshPointsFollowPhaseAndAmplitude)
{
    // Amplitude 0 is the regular grid whatever the phase.
    for (float phase : {0.0f, 1.3f, 2.8f}) {
        const auto p = GradientArt::points(phase, 0);
        for (int i = 0; i < 9; ++i) {
            EXPECT_DOUBLE_EQ(p[i].x(), 0.5 * (i % 3)) << i;
            EXPECT_DOUBLE_EQ(p[i].y(), 0.5 * (i / 3)) << i;
        }
    }
    // Phase 0 (ember): centre at (0.5, 0.5 + a), edge midpoints at their extremes or rest.
    const float a = 0.12f;
    const auto p = GradientArt::points(0, a);
    const QPointF expected[9] = {{0, 0}, {0.5 + 0.6 * a, 0}, {1, 0}, {0, 0.5}, {0.5, 0.5 + a},
                                 {1, 0.5 + 0.6 * a}, {0, 1}, {0.5, 1}, {1, 1}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(p[i].x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(p[i].y(), expected[i].y(), 1e-6) << i;
    }
    // The corners never move, whatever the phase.
    const auto q = GradientArt::points(2.3f, 0.3f);
    EXPECT_EQ(q[0], QPointF(0, 0));
    EXPECT_EQ(q[2], QPointF(1, 0));
    EXPECT_EQ(q[6], QPointF(0, 1));
    EXPECT_EQ(q[8], QPointF(1, 1));
}

TEST(GradientArt, CacheKeyTellsEveryInputApart)
{
    GradientStyle other = GradientStyle::dusk();
    other.colors[4] = 0x34345B;
    GradientStyle phased = GradientStyle::dusk();
    phased.phase = 0.9000001f;
    const QSet<QString> keys{
        GradientArt::cacheKey(GradientStyle::dusk(), 0.12f, 6),
        GradientArt::cacheKey(other, 0.12f, 6),
        GradientArt::cacheKey(phased, 0.12f, 6),
        GradientArt::cacheKey(GradientStyle::dusk(), 0.1200001f, 6),
        GradientArt::cacheKey(GradientStyle::dusk(), 0.12f, 6.5),
    };
    EXPECT_EQ(keys.size(), 5);
    EXPECT_EQ(GradientArt::cacheKey(GradientStyle::dusk(), 0.12f, 6),
              GradientArt::cacheKey(GradientStyle::named("dusk"), 0.12f, 6));
}

TEST(GradientArt, RendersOnceAnOpaqueBlendOfThePresetAndServesItFromTheCache)
{
    const int rendersBefore = GradientArt::renderCount();
    const QImage first = GradientArt::image(GradientStyle::sunrise(), 0.12f, 6);
    const QImage second = GradientArt::image(GradientStyle::sunrise(), 0.12f, 6);
    EXPECT_EQ(GradientArt::renderCount(), rendersBefore + 1);
    EXPECT_EQ(first.cacheKey(), second.cacheKey());

    ASSERT_EQ(first.size(), QSize(144, 144));
    EXPECT_EQ(first.devicePixelRatio(), 2.0);
    // The blur treats the art as opaque: the corners do not fade out.
    for (QPoint corner : {QPoint(0, 0), QPoint(143, 0), QPoint(0, 143), QPoint(143, 143)})
        EXPECT_EQ(qAlpha(first.pixel(corner)), 255);
    // Top row is pink (F0408A), bottom row blue (5A5AF8), and the centre near white (FFF0F8).
    const QColor top = first.pixelColor(72, 4), bottom = first.pixelColor(72, 139);
    const QColor centre = first.pixelColor(72, 72);
    EXPECT_GT(top.red(), top.blue());
    EXPECT_GT(bottom.blue(), bottom.red());
    EXPECT_GT(centre.lightness(), top.lightness());
    EXPECT_GT(centre.lightness(), bottom.lightness());
}

TEST(DriftPose, RateAndRestingPose)
{
    // Speed 0 still drifts, at a tenth of the normal rate.
    EXPECT_DOUBLE_EQ(DriftPose::spinSeconds(0), 260);
    EXPECT_DOUBLE_EQ(DriftPose::breatheSeconds(0), 45);
    EXPECT_DOUBLE_EQ(DriftPose::spinSeconds(0.45), 26);
    EXPECT_DOUBLE_EQ(DriftPose::breatheSeconds(0.9), 2.25);

    // Seed 0 at rest: no turn, no breath. Seed 1 starts 7 s in.
    const DriftPose rest = DriftPose::at(0, 0.45, 0);
    EXPECT_DOUBLE_EQ(rest.angleDegrees, 0);
    EXPECT_DOUBLE_EQ(rest.scale, 1);
    const DriftPose seeded = DriftPose::at(1, 0.45, 0);
    EXPECT_NEAR(seeded.angleDegrees, 360.0 * 7 / 26, 1e-9);
    // 7 s is 1.556 half cycles of 4.5 s: on the way back, at u = 0.444.
    const double u = 2 - 7 / 4.5;
    EXPECT_NEAR(seeded.scale, 1 + 0.14 * u * u * (3 - 2 * u), 1e-9);
    // Half a breath in, the art is at its largest.
    EXPECT_NEAR(DriftPose::at(0, 0.45, 4.5).scale, 1.14, 1e-9);
}
