/*
 * Runs synthetic signals through the ducking stage and compares levels, gains and smoothing with
 * closed formulas. The fixture holds the stage and the controls it reads, so a test sets the
 * controls, calls prepare for a format and then pushes 10 ms blocks through render. Stereo with
 * speech only is judged by its mid and side, since that path treats the centre and the sides
 * differently, while mono is judged by the level of one tone. The other tests take the helpers
 * alone: the band filter, the one-pole ramp, and the loudness value with its age limit.
 */
#include "reader/ducking_dsp.h"
#include "core/game_loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tolveramin {
namespace {

constexpr double kRate = 48000;

// Interleaved frames whose channel c carries `signal(c, t)`.
template <typename F>
std::vector<float> makeBlock(int channels, std::size_t frames, std::size_t offset, F signal)
{
    // The time is counted from `offset` frames, so blocks made one after another join into one
    // unbroken wave; starting each at t = 0 would put clicks between them that the filters react
    // to.
    std::vector<float> block(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            block[i * std::size_t(channels) + std::size_t(c)] = float(signal(c, double(offset + i) / kRate));
    return block;
}

double sine(double hz, double t) { return std::sin(2.0 * std::numbers::pi * hz * t); }

class DuckingDspTest : public ::testing::Test {
protected:
    // Runs `seconds` of the signal through the stage in blocks of 10 ms; returns the last
    // `tail` frames of the output.
    template <typename F>
    std::vector<float> run(int channels, double seconds, F signal, std::size_t tail = 4800)
    {
        const std::size_t total = std::size_t(seconds * kRate);
        const std::size_t blockFrames = 480;
        std::vector<float> out;
        for (std::size_t done = 0; done < total; done += blockFrames) {
            const std::size_t n = std::min(blockFrames, total - done);
            std::vector<float> block = makeBlock(channels, n, m_offset + done, signal);
            std::vector<float> rendered(block.size());
            dsp.render(block.data(), rendered.data(), n);
            out.insert(out.end(), rendered.begin(), rendered.end());
        }
        m_offset += total;
        const std::size_t keep = std::min(out.size(), tail * std::size_t(channels));
        return std::vector<float>(out.end() - std::ptrdiff_t(keep), out.end());
    }

    DuckingControls controls;
    // Built from `controls`, which must stay declared above it: members are initialised in order,
    // and tests change the controls after this and expect the stage to follow.
    DuckingDsp dsp{controls};

private:
    std::size_t m_offset = 0;
};

// Root mean square of the mid or the side of stereo frames.
double rms(const std::vector<float>& stereo, bool side)
{
    double sum = 0;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        // For left = centre + side and right = centre − side, half the sum gives back the centre
        // and half the difference the side.
        const double v = side ? 0.5 * (stereo[2 * i] - stereo[2 * i + 1]) : 0.5 * (stereo[2 * i] + stereo[2 * i + 1]);
        sum += v * v;
    }
    return std::sqrt(sum / double(frames));
}

TEST_F(DuckingDspTest, GainReachesSixtyThreePercentOfAStepAfterOneTimeConstant)
{
    struct Case {
        const char* name;
        int channels;
        bool speechOnly;
        float from, to;  // the ramp runs from `from` towards `to`
    };
    const Case cases[] = {
        {"mono whole sound falling", 1, false, 1.0f, 0.2f},
        {"stereo voice path falling", 2, true, 1.0f, 0.15f},
        {"stereo whole sound rising", 2, false, 0.2f, 1.0f},
        {"six channels voice band rising", 6, true, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls.speechOnly = c.speechOnly;
        controls.downSeconds = 0.12f;
        controls.upSeconds = 0.5f;
        dsp.prepare(kRate, c.channels);
        // Settle at the starting gain first (a jump: no ramp time).
        controls.downSeconds = 0.0f;
        controls.targetGain = c.from;
        // A start of 1.0 needs the gain to be there already after prepare, because a rise still
        // takes 0.5 s; the zero fall time covers the starts below that.
        run(c.channels, 0.01, [](int, double) { return 0.0; });
        ASSERT_NEAR(dsp.currentGain(), c.from, 1e-4);

        controls.downSeconds = 0.12f;
        controls.targetGain = c.to;
        const double tau = c.to < c.from ? 0.12 : 0.5;
        run(c.channels, tau, [](int, double) { return 0.0; });
        // Progress as a share of the step, so falls and rises compare alike. From 1.0 to 0.2 the
        // gain is 0.494 after 0.12 s, and (0.494 − 1) ÷ (0.2 − 1) = 0.632.
        const double reached = (dsp.currentGain() - c.from) / (c.to - c.from);
        EXPECT_NEAR(reached, 1.0 - std::exp(-1.0), 0.005);
    }
}

TEST_F(DuckingDspTest, GainMovesWithinABlockNotInStepsPerBlock)
{
    controls.speechOnly = false;
    dsp.prepare(kRate, 1);
    controls.targetGain = 0.0f;
    // With an input of ones each output sample is the gain itself, so the strict fall from sample
    // to sample shows a ramp inside the block.
    std::vector<float> ones(480, 1.0f), out(480);
    dsp.render(ones.data(), out.data(), ones.size());
    for (std::size_t i = 1; i < out.size(); ++i) ASSERT_LT(out[i], out[i - 1]) << i;
    EXPECT_NEAR(out.back(), dsp.currentGain(), 1e-6);
}

TEST(BandPass, PeaksAtTheVoiceBandAndFallsAwayOnBothSides)
{
    struct Case {
        double hz;
        double minDb, maxDb;
    };
    const Case cases[] = {
        {1100, -0.3, 0.3},
        {100, -40, -6},
        {8000, -40, -4},
        {300, -6, -0.5},
    };
    const BandPass f = BandPass::design(kRate);
    for (const Case& c : cases) {
        // A new state for each tone, or the ringing of the one before would leak into its level.
        FilterState s;
        double in = 0, out = 0;
        const int n = int(kRate);  // one second; the first half settles the filter
        for (int i = 0; i < n; ++i) {
            const float x = float(sine(c.hz, i / kRate));
            const float y = filterStep(f, s, x);
            if (i >= n / 2) {
                in += double(x) * x;
                out += double(y) * y;
            }
        }
        // Input and output are summed over the same samples, so the tone's own amplitude cancels
        // out; the ratio is one of energies, hence 10 × log10.
        const double db = 10.0 * std::log10(out / in);
        EXPECT_GE(db, c.minDb) << c.hz << " Hz";
        EXPECT_LE(db, c.maxDb) << c.hz << " Hz";
    }
}

TEST_F(DuckingDspTest, VoicePathLowersTheCentreVoiceBandAndKeepsTheRestNearlyWhole)
{
    // The centre carries a voice-band tone, the sides a low one (as music panned wide).
    auto mixed = [](int channel, double t) {
        const double centre = 0.4 * sine(1100, t);
        const double side = 0.4 * sine(150, t);
        return channel == 0 ? centre + side : centre - side;
    };
    struct Case {
        const char* name;
        float target;
        bool removeVoice;
        double centre, side;  // expected share of the input's centre and sides
    };
    // The sides give up 35 % of the duck's depth: at 0.15 the depth is 0.85, so 1 − 0.35 × 0.85 =
    // 0.70 remains. Removing the voice takes the centre to zero and leaves the sides whole, ducked
    // or not.
    const Case cases[] = {
        {"not ducked: transparent", 1.0f, false, 1.0, 1.0},
        {"ducked to 0.15", 0.15f, false, 0.15, 1.0 - 0.35 * 0.85},
        {"voice removed", 1.0f, true, 0.0, 1.0},
        {"voice removed while ducked: sides stay whole", 0.15f, true, 0.0, 1.0},
    };
    const double inputRms = 0.4 / std::sqrt(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls.speechOnly = true;
        controls.removeVoice = c.removeVoice;
        controls.targetGain = c.target;
        dsp.prepare(kRate, 2);
        // Three seconds let the ramp and the filters settle; the last 0.1 s, which is measured,
        // holds 110 whole periods of 1100 Hz and 15 of 150 Hz, so the RMS isn't skewed by a cut
        // wave.
        const std::vector<float> out = run(2, 3.0, mixed);
        EXPECT_NEAR(rms(out, false) / inputRms, c.centre, 0.03);
        EXPECT_NEAR(rms(out, true) / inputRms, c.side, 0.03);
    }
}

TEST_F(DuckingDspTest, LayoutsOtherThanStereoTakeThePerChannelPath)
{
    // Mono with speech only: the voice band falls to the gain, a low tone far less.
    struct Case {
        double hz;
        double minShare, maxShare;
    };
    // Voice removal would take the 1100 Hz tone to about 0; a share near 0.15 shows plain ducking
    // at work.
    const Case cases[] = {
        {1100, 0.13, 0.17},
        {80, 0.60, 0.75},
    };
    for (const Case& c : cases) {
        controls.speechOnly = true;
        controls.removeVoice = true;  // has no effect off the stereo path
        controls.targetGain = 0.15f;
        dsp.prepare(kRate, 1);
        const std::vector<float> out = run(1, 3.0, [&](int, double t) { return 0.5 * sine(c.hz, t); });
        double sum = 0;
        for (float v : out) sum += double(v) * v;
        const double share = std::sqrt(sum / double(out.size())) / (0.5 / std::sqrt(2.0));
        EXPECT_GE(share, c.minShare) << c.hz << " Hz";
        EXPECT_LE(share, c.maxShare) << c.hz << " Hz";
    }
}

TEST_F(DuckingDspTest, PrepareFallsBackOnImpossibleFormats)
{
    dsp.prepare(0, 0);
    EXPECT_EQ(dsp.sampleRate(), 48000);
    EXPECT_EQ(dsp.channels(), 1);
    dsp.prepare(-5, 2);
    EXPECT_EQ(dsp.sampleRate(), 48000);
    EXPECT_EQ(dsp.channels(), 2);
}

TEST(GameLoudnessSmoothing, BlocksPullTheLevelWithATimeConstantOfOneAndAHalfSeconds)
{
    struct Case {
        const char* name;
        float before;
        double rms;        // of the block
        double seconds;    // length of the block
        float after;
    };
    // The share moved is the block's length over 1.5 s, at most 1: 0.015 ÷ 1.5 = 0.01 takes −60 to
    // −60.4 on the way to −100, and a 3 s block lands on its own level instead of overshooting.
    const Case cases[] = {
        {"silence counts as -100 dB", -60, 0.0, 1.5, -100},
        {"a block of 15 ms moves 1 % of the way", -60, 0.0, 0.015, -60.4f},
        {"full-scale sine is -3 dB", -60, 1.0 / std::sqrt(2.0), 3.0, -3.0103f},
        {"half of 1.5 s moves half the way", -20, 1.0, 0.75, -10},
    };
    for (const Case& c : cases) {
        BlockEnergy block;
        block.frames = std::size_t(c.seconds * kRate);
        block.samples = 2 * block.frames;
        block.sumOfSquares = c.rms * c.rms * double(block.samples);
        EXPECT_NEAR(smoothedLoudness(c.before, block, kRate), c.after, 0.01) << c.name;
    }
    EXPECT_EQ(smoothedLoudness(-42, BlockEnergy{}, kRate), -42) << "an empty block changes nothing";
}

TEST(GameLoudness, RecordsTheTimeAndGoesStale)
{
    GameLoudness loudness;
    const SteadyTime now = SteadyTime{} + std::chrono::hours(100);
    EXPECT_FALSE(loudness.isFresh(now));
    EXPECT_EQ(loudness.db(), GameLoudness::kInitialDb);
    // 10 ms of silence in stereo: 960 samples in 480 frames, enough to pull the level down
    // slightly.
    BlockEnergy block{0.0, 960, 480};
    recordLoudness(loudness, block, kRate, now);
    EXPECT_EQ(loudness.updated(), now);
    EXPECT_LT(loudness.db(), GameLoudness::kInitialDb);
    EXPECT_TRUE(loudness.isFresh(now + fromSeconds(1.4)));
    EXPECT_FALSE(loudness.isFresh(now + fromSeconds(1.5)));
}

TEST(RampedGain, OnePoleStepsInTime)
{
    // The arguments are the present gain, the target, the time passed and the time constant; after
    // one constant the gain is 0.15 + 0.85 × 0.368 = 0.463.
    EXPECT_NEAR(rampedGain(1.0, 0.15, 0.12, 0.12), 0.15 + 0.85 * std::exp(-1.0), 1e-9);
    // Two half steps land where one whole step does.
    EXPECT_NEAR(rampedGain(rampedGain(0.2, 1.0, 0.25, 0.5), 1.0, 0.25, 0.5), rampedGain(0.2, 1.0, 0.5, 0.5), 1e-12);
    EXPECT_EQ(rampedGain(1.0, 0.15, 0.01, 0.0), 0.15) << "no ramp time: a jump";
    EXPECT_EQ(rampedGain(0.4, 1.0, 0.0, 0.5), 0.4) << "no time passed";
}

}  // namespace
}  // namespace tolveramin
