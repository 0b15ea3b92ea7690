/*
 * Runs speech detection, pitch tracking and voice prints on signals whose content is known
 * beforehand. Synthesized speech, silence, noise and a tone go in, and the results are compared
 * with thresholds and tolerances rather than exact sample values. The shared fixture class starts
 * the speech engine before each test, because most of the signals are spoken lines.
 */
#include "voiceserver/pitch_tracker.h"
#include "voiceserver/voice_activity.h"
#include "voiceserver/voice_print.h"

#include "speech_fixture.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tolveramin::voiced;

namespace {
// Counts frames in the half-open range from..to that are strictly above the level. The end is cut
// to the vector's size, so a range past the last frame counts as 0.
std::size_t framesAbove(const std::vector<float>& probs, std::size_t from, std::size_t to, float level)
{
    std::size_t n = 0;
    for (std::size_t i = from; i < std::min(to, probs.size()); ++i) n += probs[i] > level;
    return n;
}

class VoiceActivityTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing engine is reported
    // once and not as a string of odd results.
    void SetUp() override { ASSERT_TRUE(EspeakSynth::initialize()) << "espeak-ng is not usable"; }
};

TEST_F(VoiceActivityTest, MarksSpeechFramesAndNotTheSilenceAroundThem)
{
    const std::vector<float> spoken =
        fixture::speech16k("Где ты был всё это время? Мы тебя искали.", "ru", {"m3", 40, 50, 170});
    // More than a second of speech is required, so that the frame counts below have enough frames
    // to mean something.
    ASSERT_GT(spoken.size(), 16000u);
    std::vector<float> recording = fixture::silence(1.0);
    recording.insert(recording.end(), spoken.begin(), spoken.end());
    const std::vector<float> tail = fixture::silence(1.0);
    recording.insert(recording.end(), tail.begin(), tail.end());

    const std::vector<float> probs = VoiceActivity::probabilities(recording);
    // One probability covers 512 samples, and the count is rounded to the nearest frame: 700
    // samples give 1 frame, 1000 give 2.
    ASSERT_EQ(probs.size(), (recording.size() + 256) / 512);
    // Speech begins at sample 16000, inside frame 31, which holds silence and speech together.
    // Counting therefore starts at frame 32, and the silence check below stops after frame 30.
    const std::size_t speechStart = 16000 / 512 + 1;
    const std::size_t speechEnd = (16000 + spoken.size()) / 512;
    EXPECT_EQ(framesAbove(probs, 0, speechStart - 1, 0.1f), 0u);
    // The frame where speech ends and the one after it are left out, as they may still carry the
    // end of the word.
    EXPECT_EQ(framesAbove(probs, speechEnd + 2, probs.size(), 0.1f), 0u);
    // Pauses between words are not speech, so not every frame in the middle counts.
    EXPECT_GT(framesAbove(probs, speechStart, speechEnd, 0.5f), (speechEnd - speechStart) / 2);
}

TEST_F(VoiceActivityTest, HissAndHumAreNotSpeech)
{
    for (const auto& [name, signal] :
         {std::pair{"white noise", fixture::whiteNoise(2.0, 0.2f)},
          std::pair{"digital silence", fixture::silence(2.0)},
          std::pair{"quiet noise", fixture::whiteNoise(2.0, 0.001f)}}) {
        const std::vector<float> probs = VoiceActivity::probabilities(signal);
        EXPECT_EQ(framesAbove(probs, 0, probs.size(), 0.5f), 0u) << name;
    }
    // Empty input gives an empty result, not a single frame.
    EXPECT_TRUE(VoiceActivity::probabilities({}).empty());
}

TEST_F(VoiceActivityTest, PitchTellsAToneAndMenFromWomen)
{
    const auto tone = PitchTracker::median(fixture::tone(1.0, 150.0), 16000);
    ASSERT_TRUE(tone.has_value());
    EXPECT_NEAR(*tone, 150.0, 4.0);
    // Silence has no pitch, which is reported as an empty optional and not as 0 Hz.
    EXPECT_FALSE(PitchTracker::median(fixture::silence(1.0), 16000).has_value());

    // Both voices say the same line, so the differences come from the voice settings and not from
    // the words.
    const std::string line = "Здравствуйте, я пришёл за своей наградой.";
    const auto man = fixture::speech16k(line, "ru", {"m3", 30, 45, 165});
    const auto woman = fixture::speech16k(line, "ru", {"f5", 80, 60, 185});
    const auto manHz = PitchTracker::median(man, 16000);
    const auto womanHz = PitchTracker::median(woman, 16000);
    ASSERT_TRUE(manHz && womanHz);
    EXPECT_LT(*manHz, 150.0f);
    EXPECT_GT(*womanHz, 180.0f);
    EXPECT_LT(*VoicePrint::femaleScore(man, 16000), 0.5f);
    EXPECT_GT(*VoicePrint::femaleScore(woman, 16000), 0.5f);
}

TEST_F(VoiceActivityTest, VoicePrintHasAFixedLengthAndUnitSize)
{
    const auto short_ = fixture::speech16k("Да.", "ru", {"m3", 40, 50, 170});
    const auto long_ = fixture::speech16k("Это очень длинная фраза, в которой много разных слов и звуков.", "ru",
                                          {"m3", 40, 50, 170});
    // A very short and a long phrase must give prints of equal length, or they could not be
    // compared with each other.
    for (const auto* samples : {&short_, &long_}) {
        const std::vector<float> print = VoicePrint::embedding(*samples);
        ASSERT_EQ(print.size(), VoicePrint::kLength);
        // The starting value 0.0 makes the sum run in double; 0.0f would add up in float.
        const double norm = std::sqrt(std::inner_product(print.begin(), print.end(), print.begin(), 0.0));
        EXPECT_NEAR(norm, 1.0, 1e-4);
    }
    // Silence gives an empty print, so callers have to check for that before comparing.
    EXPECT_TRUE(VoicePrint::embedding(fixture::silence(1.0)).empty());
}
}  // namespace
