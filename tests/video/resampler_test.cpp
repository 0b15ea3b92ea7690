// Resampler: 48 kHz and 44.1 kHz sound to the speech model's 16 kHz, block after block.
#include "video/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolveramin {
namespace {

std::vector<float> tone(double hz, double rate, std::size_t count, float amplitude = 0.5f)
{
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

double rms(std::span<const float> samples)
{
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

// Converted in blocks of the given sizes, taken in turn.
std::vector<float> convertInBlocks(Resampler& resampler, const std::vector<float>& input, double rate,
                                   std::initializer_list<std::size_t> sizes)
{
    std::vector<float> out;
    std::size_t at = 0;
    for (auto size = sizes.begin(); at < input.size(); ++size) {
        if (size == sizes.end()) size = sizes.begin();
        const std::size_t n = std::min(*size, input.size() - at);
        const auto block = resampler.convert(std::span<const float>(input).subspan(at, n), rate);
        out.insert(out.end(), block.begin(), block.end());
        at += n;
    }
    return out;
}

TEST(Resampler, BlocksOfAnySizeConvertAsOneStream)
{
    const auto input = tone(440, 48000, 48000);
    Resampler whole(16000);
    const auto once = whole.convert(input, 48000);
    Resampler parts(16000);
    const auto blocks = convertInBlocks(parts, input, 48000, {512, 160, 1023, 7});
    // The filter's delay holds a few samples back; everything else comes out, in step.
    ASSERT_GE(blocks.size(), 15950u);
    ASSERT_LE(blocks.size(), 16000u);
    const std::size_t n = std::min(once.size(), blocks.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(blocks[i], once[i], 1e-4) << i;
    // The speech band keeps its level.
    EXPECT_NEAR(rms(std::span<const float>(blocks).subspan(1000)), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(Resampler, SoundAboveTheNewNyquistIsFilteredOutNotFoldedIn)
{
    // 12 kHz cannot exist at 16 kHz; a plain interpolation would fold it to 4 kHz at full level.
    Resampler resampler(16000);
    const auto out = convertInBlocks(resampler, tone(12000, 48000, 48000), 48000, {480});
    ASSERT_GT(out.size(), 15000u);
    EXPECT_LT(rms(std::span<const float>(out).subspan(1000)), 0.01);
}

TEST(Resampler, ANewInputRateMakesANewFilter)
{
    Resampler resampler(16000);
    EXPECT_EQ(resampler.rate(), 0.0);
    (void)convertInBlocks(resampler, tone(300, 48000, 4800), 48000, {480});
    EXPECT_EQ(resampler.rate(), 48000.0);
    const auto out = convertInBlocks(resampler, tone(300, 44100, 44100), 44100, {441});
    EXPECT_EQ(resampler.rate(), 44100.0);
    EXPECT_NEAR(double(out.size()), 16000.0, 40.0);
    EXPECT_NEAR(rms(std::span<const float>(out).subspan(1000)), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(Resampler, TheTargetRatePassesAndNonsenseRatesGiveNothing)
{
    Resampler resampler(16000);
    const auto input = tone(300, 16000, 1000);
    EXPECT_EQ(resampler.convert(input, 16000), input);
    for (double rate : {0.0, -48000.0, std::nan(""), 1e9}) EXPECT_TRUE(resampler.convert(input, rate).empty()) << rate;
    EXPECT_TRUE(resampler.convert({}, 48000).empty());
}

}  // namespace
}  // namespace tolveramin
