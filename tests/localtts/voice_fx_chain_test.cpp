/*
 * Runs synthetic tones, a click and silence through VoiceFxChain and measures level, pitch, length
 * and pan on what comes out. settingsOf turns a VoiceFX into chain settings through a fresh
 * VoiceFxState, run calls begin, process in blocks and finish in that order, and channel picks one
 * side of the interleaved stereo result. Mono goes in at the rate given to begin; lengths are
 * judged as 48 kHz frames even when the input is 24 kHz. The steady-tone level tests drop the
 * first 100 or 200 ms so that the start of the tone does not count.
 */
#include "localtts/voice_fx_chain.h"

#include "support/sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace tolveramin {
namespace {

using testing::sine;

// skipFrames counts stereo frames, not samples: 4800 drops 9600 floats, or 100 ms at 48 kHz.
// Skipping past the end gives an empty vector.
std::vector<float> channel(const std::vector<float>& stereo, int which, std::size_t skipFrames = 0)
{
    std::vector<float> out;
    for (std::size_t i = skipFrames; i < stereo.size() / 2; ++i) out.push_back(stereo[2 * i + std::size_t(which)]);
    return out;
}

// A sine reads about 3 dB below its peak here: amplitude 0.01 gives -43 dB, not -40. Empty input
// divides 0 by 0, and the NaN fails the comparison that uses it.
double rmsDb(const std::vector<float>& x)
{
    double sum = 0;
    for (float s : x) sum += double(s) * s;
    return 10 * std::log10(sum / double(x.size()));
}

double peakDb(const std::vector<float>& x)
{
    float p = 0;
    for (float s : x) p = std::max(p, std::abs(s));
    // Silence gives log10(0), minus infinity, which the room test uses to tell exact zeros from a
    // very faint tail.
    return 20 * std::log10(p);
}

// Frequency from the rising zero crossings of the middle half of the signal.
double frequency(const std::vector<float>& x, double rate)
{
    const std::size_t from = x.size() / 4, to = 3 * x.size() / 4;
    std::optional<double> first, last;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            // Linear interpolation between the two samples: -0.1 followed by 0.3 puts the crossing
            // 0.1 / 0.4 = 0.25 of a sample after i - 1.
            const double at = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
            // The first crossing only opens the span, so crossings counts whole periods between
            // first and last. A single crossing has no period and ends as 0 Hz.
            if (!first) first = at;
            else ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? rate * crossings / (*last - *first) : 0;
}

std::vector<float> run(VoiceFxChain& chain, const FxChainSettings& s, const std::vector<float>& in, double rate)
{
    EXPECT_TRUE(chain.begin(s, rate).ok());
    std::vector<float> out;
    // In pieces, as the stream player feeds it.
    for (std::size_t at = 0; at < in.size(); at += 1000)
        chain.process(std::span<const float>(in).subspan(at, std::min<std::size_t>(1000, in.size() - at)), out);
    chain.finish(out);
    return out;
}

FxChainSettings settingsOf(VoiceFX fx)
{
    VoiceFxState state;
    return state.apply(fx, ScenePlace::Unknown, 0);
}

// The phone line, measured with quiet tones (below the compressor's threshold, where it only
// adds its make-up gain): the level of each tone is what the three bands, the line's +3 dB and
// the +7 dB make-up give, and the band outside 320 … 3400 Hz is cut.
TEST(VoiceFxChain, PhoneLineKeepsTheTelephoneBand)
{
    VoiceFX fx;
    fx.line = VoiceFX::Line::Phone;
    const FxChainSettings s = settingsOf(fx);
    std::array<dsp::Biquad, 3> bands;
    for (int i = 0; i < 3; ++i) bands[i].configure(s.bands[i], 48000);

    VoiceFxChain chain;
    std::map<int, double> level;
    for (int hz : {100, 300, 1000, 1500, 3400, 6000}) {
        // The tone peaks at -40 dB. Even with the line's +3 dB and a +6 dB presence peak it stays
        // near -31 dB, under the compressor's -22 dB threshold, so the gains simply add up.
        const auto out = channel(run(chain, s, sine(hz, 48000, 0.5, 0.01), 48000), 0, 4800);
        level[hz] = rmsDb(out) - rmsDb(sine(hz, 48000, 0.5, 0.01));
        double expected = 3 + 7;
        for (const auto& b : bands) expected += b.responseDb(hz, 48000);
        EXPECT_NEAR(level[hz], expected, 0.5) << hz << " Hz";
    }
    EXPECT_GT(level[1500] - level[100], 15);
    EXPECT_GT(level[1500] - level[6000], 12);
    EXPECT_GT(level[1500], level[1000]) << "the presence peak sits at 1.5 kHz";
}

TEST(VoiceFxChain, CompressorFollowsItsCurveAndNeverPassesTheHeadRoom)
{
    VoiceFX fx;
    fx.level = true;
    const FxChainSettings s = settingsOf(fx);
    dsp::Compressor reference;
    reference.configure({}, 48000);
    VoiceFxChain chain;
    for (double inDb : {-40.0, -30.0, -22.0, -16.0, -10.0, -3.0, 0.0}) {
        const double amplitude = std::pow(10.0, inDb / 20);
        const auto out = channel(run(chain, s, sine(1000, 48000, 0.6, amplitude), 48000), 0, 9600);
        const double outDb = peakDb(out);
        EXPECT_NEAR(outDb, reference.curveDb(float(inDb)), 0.6) << inDb;
        // The 3 ms attack lets each cycle's peak overshoot a little, never more than 0.6 dB.
        EXPECT_LT(outDb, -22 + 6 + 7 + 0.6) << inDb;
    }
    // Below the threshold only the make-up gain: a straight line of +7 dB.
    EXPECT_FLOAT_EQ(reference.curveDb(-40), -33);
    // An input of -10 dB lies 12 dB over the threshold, and 12 / 6 = 2, so the curve gives -22 +
    // 5.78 + 7, about -9.2 dB. tanh stays below 1, which is why -22 + 6 + 7 = -9 dB is the ceiling
    // used in the loop.
    EXPECT_NEAR(reference.curveDb(-10), -22 + 6 * std::tanh(2.0) + 7, 1e-4);
}

TEST(VoiceFxChain, StretchAtRateTwoHalvesTheLengthAndKeepsThePitch)
{
    VoiceFX fx;
    fx.rate = 2.0f;
    VoiceFxChain chain;
    const auto in = sine(220, 24000, 2.0, 0.3);
    const auto out = channel(run(chain, settingsOf(fx), in, 24000), 0);
    // Two seconds at 24 kHz are 48000 samples; at rate 2 about 48000 frames at 48 kHz must come
    // out, give or take 1920.
    EXPECT_NEAR(double(out.size()) / 48000, 1.0, 0.04);
    EXPECT_NEAR(frequency(out, 48000), 220, 220 * 0.02);

    // At rate 1 the stretch is bypassed: only the resampler changes the length.
    const auto plain = channel(run(chain, settingsOf(VoiceFX{}), in, 24000), 0);
    EXPECT_NEAR(double(plain.size()) / 48000, 2.0, 0.01);
    EXPECT_NEAR(frequency(plain, 48000), 220, 220 * 0.005);
}

TEST(VoiceFxChain, PanKeepsPowerAndUnityAtTheCentre)
{
    const auto in = sine(1000, 48000, 0.3, 0.1);
    for (float pan : {-1.0f, -0.3f, 0.0f, 0.15f, 1.0f}) {
        VoiceFX fx;
        fx.pan = pan;
        VoiceFxChain chain;
        const auto out = run(chain, settingsOf(fx), in, 48000);
        // Decibels go back to linear power so that the two sides can be added; a silent side's
        // minus infinity becomes 0.
        const double left = std::pow(10, rmsDb(channel(out, 0, 4800)) / 10);
        const double right = std::pow(10, rmsDb(channel(out, 1, 4800)) / 10);
        const double mono = std::pow(10, rmsDb(in) / 10);
        // Both sides together carry twice the mono power: 1 + 1 at the centre, 2 + 0 at hard left.
        EXPECT_NEAR((left + right) / mono, 2.0, 0.02) << pan;
        if (pan == 0.0f) {
            EXPECT_NEAR(left / mono, 1.0, 0.01);
        }
        if (pan == -1.0f) {
            EXPECT_LT(right / mono, 1e-6);
        }
    }
}

TEST(VoiceFxChain, RoomRingsButNothingCarriesIntoTheNextLine)
{
    VoiceFX fx;
    fx.room = true;
    VoiceFxState state;
    const FxChainSettings s = state.apply(fx, ScenePlace::Indoor, 0);
    VoiceFxChain chain;
    std::vector<float> click(4800, 0.0f);
    click[10] = 0.9f;
    const auto rung = channel(run(chain, s, click, 48000), 0, 2400);  // 50 … 100 ms after
    EXPECT_GT(peakDb(rung), -70) << "the room answers the click";

    const auto next = run(chain, s, std::vector<float>(4800, 0.0f), 48000);
    // Equality with minus infinity demands exact zeros. The same chain object played the click, so
    // begin has to clear everything the room still held.
    EXPECT_EQ(peakDb(channel(next, 0)), -std::numeric_limits<double>::infinity());
}

TEST(VoiceFxChain, BeginRefusesRatesThatCannotBePlayed)
{
    VoiceFxChain chain;
    // 7999 and 192001 sit just outside the accepted range, whose ends 8000 and 192000 pass below.
    // NaN compares false with both limits, so it needs a row of its own.
    for (double rate : {0.0, 7999.0, 192001.0, -48000.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(chain.begin(FxChainSettings{}, rate).ok()) << rate;
    for (double rate : {8000.0, 22050.0, 24000.0, 44100.0, 192000.0})
        EXPECT_TRUE(chain.begin(FxChainSettings{}, rate).ok()) << rate;
    EXPECT_FALSE(VoiceFxChain::allFinite(std::vector<float>{0.1f, NAN}));
    EXPECT_FALSE(VoiceFxChain::allFinite(std::vector<float>{INFINITY}));
    EXPECT_TRUE(VoiceFxChain::allFinite(std::vector<float>{0.1f, -1.0f}));
}

}  // namespace
}  // namespace tolveramin
