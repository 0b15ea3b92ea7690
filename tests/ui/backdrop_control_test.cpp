#include "ui/design/backdrop_control.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

using namespace tolveramin;

namespace {

constexpr BackdropTint kRed{1, 0, 0, 1};
constexpr BackdropTint kBlue{0, 0, 1, 1};
constexpr BackdropTint kNone{};

void expectTint(const BackdropTint& got, const BackdropTint& want)
{
    EXPECT_NEAR(got.r, want.r, 1e-4);
    EXPECT_NEAR(got.g, want.g, 1e-4);
    EXPECT_NEAR(got.b, want.b, 1e-4);
    EXPECT_NEAR(got.a, want.a, 1e-4);
}

float smooth(float u) { return u * u * (3 - 2 * u); }

}  // namespace

TEST(BackdropControl, TintFromHex)
{
    expectTint(BackdropTint::fromHex(std::nullopt), {0.5f, 0.5f, 0.5f, 0});
    expectTint(BackdropTint::fromHex(0xFF8000), {1, 128 / 255.0f, 0, 1});
}

TEST(BackdropControl, TintBlendsOverTwoSeconds)
{
    FakeClock clock;
    BackdropControl c;
    // From no tint: the colour itself at once, its alpha rising.
    c.setTint(kRed, clock.now());
    expectTint(c.blended(clock.now()), {1, 0, 0, 0});
    clock.advance(0.5);
    expectTint(c.blended(clock.now()), {1, 0, 0, smooth(0.25f)});
    clock.advance(1.5);
    expectTint(c.blended(clock.now()), kRed);

    // The same tint again does not restart the blend.
    c.setTint(kRed, clock.now());
    expectTint(c.blended(clock.now()), kRed);

    // Between two colours all four components blend; a change mid-way starts where it is.
    c.setTint(kBlue, clock.now());
    clock.advance(1.0);
    const BackdropTint middle = c.blended(clock.now());
    expectTint(middle, {0.5f, 0, 0.5f, 1});
    c.setTint(kNone, clock.now());
    expectTint(c.blended(clock.now()), middle);
    clock.advance(1.0);  // fading out keeps the old colour, lowers alpha
    expectTint(c.blended(clock.now()), {0.5f, 0, 0.5f, 0.5f});
    clock.advance(5.0);
    EXPECT_FLOAT_EQ(c.blended(clock.now()).a, 0);
}

TEST(BackdropControl, VideoCrossFadeAndUpdates)
{
    FakeClock clock;
    BackdropControl c;
    // The first update never animates and schedules no burst, even frozen.
    auto first = c.apply({kRed, true, false, true}, clock.now());
    EXPECT_FALSE(first.videoAnimated);
    EXPECT_FALSE(first.redrawBurst);
    EXPECT_TRUE(first.pausedChanged);
    EXPECT_TRUE(first.drawNow);
    EXPECT_FLOAT_EQ(c.videoMix(clock.now()), 1);

    // Later updates animate; frozen ones schedule the burst; slow means 8 fps.
    auto off = c.apply({kRed, true, true, false}, clock.now());
    EXPECT_TRUE(off.videoAnimated);
    EXPECT_TRUE(off.redrawBurst);
    EXPECT_FALSE(off.pausedChanged);
    EXPECT_EQ(off.framesPerSecond, 8);
    clock.advance(0.6);
    const float halfway = c.videoMix(clock.now());
    EXPECT_NEAR(halfway, 0.5f, 1e-4);
    // Switching back reverses from the mix shown now.
    c.apply({kRed, false, false, true}, clock.now());
    EXPECT_NEAR(c.videoMix(clock.now()), halfway, 1e-4);
    clock.advance(1.2);
    EXPECT_FLOAT_EQ(c.videoMix(clock.now()), 1);
    // The current target again does nothing.
    auto same = c.apply({kRed, false, false, true}, clock.now());
    EXPECT_FALSE(same.videoAnimated);
    EXPECT_FALSE(same.redrawBurst);
    EXPECT_EQ(same.framesPerSecond, 15);
    EXPECT_EQ(BackdropControl::kBurstFrames, 19);
    EXPECT_NEAR((BackdropControl::kBurstFrames - 1) * BackdropControl::kBurstSpacingSeconds, 1.26, 1e-9);
}

// On a software rasteriser the burst that carries a tint change spans as long, in a few
// frames a second.
TEST(BackdropControl, ASoftwareRendererDrawsTheBurstAtAFewFramesASecond)
{
    const auto span = [](BackdropControl::Burst b) { return (b.frames - 1) * b.spacingSeconds; };
    const BackdropControl::Burst gpu = BackdropControl::burst(false);
    const BackdropControl::Burst software = BackdropControl::burst(true);
    EXPECT_EQ(gpu.frames, BackdropControl::kBurstFrames);
    EXPECT_EQ(gpu.spacingSeconds, BackdropControl::kBurstSpacingSeconds);
    EXPECT_GE(span(software), span(gpu));
    EXPECT_LE(1.0 / software.spacingSeconds, 4.0);
    EXPECT_LT(software.frames, gpu.frames / 3);
}

TEST(BackdropControl, DrawableSizeAndWhenToDraw)
{
    struct Case { QSizeF points; std::optional<double> scale; QSize pixels; };
    const Case cases[] = {
        {{1600, 900}, 2.0, {2133, 1200}},
        {{1600, 900}, std::nullopt, {2133, 1200}},
        {{1320, 860}, 1.0, {880, 573}},
        {{0.3, 0.3}, 1.0, {1, 1}},
        {{3, 3}, 1.0, {2, 2}},  // 2 exactly
        {{2.25, 2.25}, 1.0, {2, 2}},  // 1.5 rounds away from zero
    };
    for (const Case& c : cases) EXPECT_EQ(BackdropControl::drawableSize(c.points, c.scale), c.pixels) << c.points.width();

    EXPECT_FALSE(BackdropControl::canDraw({1, 500}, true));
    EXPECT_FALSE(BackdropControl::canDraw({800, 500}, false));
    EXPECT_TRUE(BackdropControl::canDraw({800, 500}, true));
    EXPECT_TRUE(BackdropControl::frozen(false, false, true));
    EXPECT_TRUE(BackdropControl::frozen(true, false, false));
    EXPECT_TRUE(BackdropControl::frozen(false, true, false));
    EXPECT_FALSE(BackdropControl::frozen(false, false, false));
}

TEST(BackdropControl, ParameterBlockOfAFrame)
{
    FakeClock clock;
    BackdropControl c;
    c.apply({kBlue, false, false, false}, clock.now());
    clock.advance(2);
    // A wide view over a 4:3 picture: the picture's middle band shows.
    BackdropControl::Frame frame{{1600, 900}, 12.5, {800, 600}, {}, false};
    BackdropParams p = c.params(frame, clock.now());
    EXPECT_FLOAT_EQ(p.viewWidth, 1600);
    EXPECT_FLOAT_EQ(p.clock, 12.5f);
    EXPECT_FLOAT_EQ(p.tintAlpha, 1);
    EXPECT_FLOAT_EQ(p.tintB, 1);
    const float ta = 800.0f / 600, va = 1600.0f / 900;
    EXPECT_FLOAT_EQ(p.pictureScaleX, 1);
    EXPECT_FLOAT_EQ(p.pictureScaleY, ta / va);
    EXPECT_FLOAT_EQ(p.pictureOffsetY, (1 - ta / va) / 2);
    EXPECT_FLOAT_EQ(p.hasPicture, 1);
    EXPECT_FLOAT_EQ(p.grain, 0.06f);
    // Without a video picture: no mix, and the video slot takes the picture's placement.
    EXPECT_FLOAT_EQ(p.videoMix, 0);
    EXPECT_FLOAT_EQ(p.videoScaleY, p.pictureScaleY);
    EXPECT_FLOAT_EQ(p.videoSoftness, 0.6f);

    // A tall picture in the same view: fills the width, its middle band shows.
    c.apply({kBlue, false, false, true}, clock.now());
    clock.advance(1.2);
    frame.picture = {};
    frame.videoPicture = {1000, 2000};
    frame.videoIsCustom = true;
    p = c.params(frame, clock.now());
    EXPECT_FLOAT_EQ(p.hasPicture, 0);
    EXPECT_FLOAT_EQ(p.pictureScaleX, 1);
    EXPECT_FLOAT_EQ(p.videoMix, 1);
    EXPECT_FLOAT_EQ(p.videoScaleX, 1);
    EXPECT_FLOAT_EQ(p.videoScaleY, 0.5f / va);
    EXPECT_FLOAT_EQ(p.videoOffsetY, (1 - 0.5f / va) / 2);
    EXPECT_FLOAT_EQ(p.videoSoftness, 0.15f);
}
