/*
 * Checks the three ways voice settings come about: from a description in words, from JSON numbers
 * and from blending two voices. Descriptions are mostly judged by comparing one voice with
 * another, while JSON and blending are held to exact numbers. No speech engine is started.
 */
#include "voiceserver/voice_design.h"

#include <gtest/gtest.h>

using namespace tolveramin::voiced;

namespace {
TEST(VoiceDesign, DescriptionWordsMoveTheVoiceTheWayTheySay)
{
    const VoiceParams plainMale = VoiceDesign::fromDescription("male", "обычный голос");
    const VoiceParams deepOld = VoiceDesign::fromDescription("male", "Пожилой мужчина, низкий глубокий голос");
    EXPECT_LT(deepOld.pitch, plainMale.pitch);
    EXPECT_LT(deepOld.rate, plainMale.rate);

    const VoiceParams plainFemale = VoiceDesign::fromDescription("female", "a voice");
    // The capitals in CHILD show that words match whatever their case.
    const VoiceParams child = VoiceDesign::fromDescription("female", "A cheerful CHILD, fast and bright");
    EXPECT_GT(child.pitch, plainFemale.pitch);
    EXPECT_GT(child.range, plainFemale.range);
    EXPECT_GT(child.rate, plainFemale.rate);
    EXPECT_EQ(child.variant.front(), 'f');

    // Some words replace the variant itself instead of only moving the numbers.
    EXPECT_EQ(VoiceDesign::fromDescription("male", "хриплый грубый наёмник").variant, "croak");
    EXPECT_EQ(VoiceDesign::fromDescription("female", "шёпот").variant, "whisperf");
    // Women sit higher than men for the same words.
    EXPECT_GT(VoiceDesign::fromDescription("female", "спокойный").pitch,
              VoiceDesign::fromDescription("male", "спокойный").pitch);
}

TEST(VoiceDesign, StaysInsideEspeakLimitsWhateverTheWords)
{
    // Many words pull the same way here, so their effects could add up past the limits.
    const VoiceParams extreme = VoiceDesign::fromDescription(
        "female", "child child kid high bright высокий звонкий быстрый fast quick весёлый energetic");
    EXPECT_LE(extreme.pitch, 100);
    EXPECT_LE(extreme.range, 100);
    EXPECT_LE(extreme.rate, 450);
    const VoiceParams slow = VoiceDesign::fromDescription("male", "slow медленный old старый deep bass низкий");
    EXPECT_GE(slow.pitch, 0);
    EXPECT_GE(slow.rate, 80);
}

TEST(VoiceParams, NumbersOutOfRangeAreClampedBeforeTheyBecomeInts)
{
    // Converting a double that does not fit into an int is undefined behaviour, so clamping has to
    // come first. The expected fields are variant, pitch, range and rate; a missing range becomes
    // 50 and a missing variant m3.
    const auto read = [](const char* text) { return voiceParamsFrom(nlohmann::ordered_json::parse(text)); };
    EXPECT_EQ(read(R"({"rate": 1e300, "pitch": -1e300, "range": 1e19})"), (VoiceParams{"m3", 0, 100, 450}));
    // The largest unsigned 64-bit number would turn into -1 if read as signed, and would then land
    // on the lowest rate instead of 450.
    EXPECT_EQ(read(R"({"rate": 18446744073709551615, "pitch": -9223372036854775808})"), (VoiceParams{"m3", 0, 50, 450}));
    EXPECT_EQ(read(R"({"rate": 120.7, "pitch": 33})"), (VoiceParams{"m3", 33, 50, 120}));
}

TEST(VoiceDesign, BlendMovesLinearlyAndTakesTheNearerVariant)
{
    const VoiceParams a{"m3", 20, 40, 150};
    const VoiceParams b{"f2", 80, 60, 200};
    EXPECT_EQ(VoiceDesign::blend(a, b, 0.0), a);
    EXPECT_EQ(VoiceDesign::blend(a, b, 1.0), b);
    // A quarter of the way gives pitch 20 + 0.25 * 60 = 35, and rate 162.5, which rounds to 163.
    const VoiceParams mid = VoiceDesign::blend(a, b, 0.25);
    EXPECT_EQ(mid.pitch, 35);
    EXPECT_EQ(mid.range, 45);
    EXPECT_EQ(mid.rate, 163);
    EXPECT_EQ(mid.variant, "m3");
    EXPECT_EQ(VoiceDesign::blend(a, b, 0.75).variant, "f2");
    // Weights above 1 count as 1. NaN passes through ordinary range comparisons unnoticed, so it
    // is tried separately; it gives the midpoint pitch, 50.
    EXPECT_EQ(VoiceDesign::blend(a, b, 7.0), b);
    EXPECT_EQ(VoiceDesign::blend(a, b, std::nan("")).pitch, 50);
}

TEST(VoiceDesign, LowersCyrillicAndLatin)
{
    // Cyrillic letters take two bytes in UTF-8, so lowering byte by byte would miss them. Ё also
    // lies outside the run А to Я and has a different distance to its small letter.
    EXPECT_EQ(VoiceDesign::lowered("ЁЛКА Ярость ABC"), "ёлка ярость abc");
}
}  // namespace
