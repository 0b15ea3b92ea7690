// Our speech/music heuristic on speech from espeak-ng and on synthesised music, noise and
// silence. The thresholds checked are the ones the pitch questions apply to these scores.
#include "speakers/sound_classifier.h"

#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tolveramin {
namespace {

// speechShare first counts the windows with a speech score of at least 0.5 and becomes a fraction
// once summarise divides it by windows.
struct Summary {
    double meanSpeech = 0, meanMusic = 0, maxSpeech = 0, speechShare = 0;
    std::size_t windows = 0;
};

Summary summarise(const std::vector<float>& sound)
{
    SoundClassifier classifier;
    Summary s;
    // Fed in blocks of 10 ms, as a capture tap delivers them.
    for (std::size_t i = 0; i < sound.size(); i += 160) {
        // The last block may be shorter: 400 samples go in as 160, 160 and 80.
        const auto n = std::min<std::size_t>(160, sound.size() - i);
        for (const auto& scores : classifier.feed(std::span<const float>(sound.data() + i, n))) {
            s.meanSpeech += scores.speech;
            s.meanMusic += scores.music;
            s.maxSpeech = std::max(s.maxSpeech, scores.speech);
            if (scores.speech >= 0.5) s.speechShare += 1;
            ++s.windows;
        }
    }
    // Sound too short for a window leaves all fields at zero, where a division would give NaN.
    if (s.windows) {
        s.meanSpeech /= s.windows;
        s.meanMusic /= s.windows;
        s.speechShare /= s.windows;
    }
    return s;
}

class SoundClassifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so without espeak-ng the music and
        // noise tests of this fixture are skipped as well.
        if (!voiced::EspeakSynth::initialize()) GTEST_SKIP() << "espeak-ng is not available";
    }
};

TEST_F(SoundClassifierTest, SpeechScoresAsSpeech)
{
    for (const bool female : {false, true}) {
        const auto s = summarise(test::speech16k(female));
        // Without this floor a sound that gave no windows would pass the music check below with a
        // mean of 0.
        ASSERT_GT(s.windows, 8u);
        RecordProperty(female ? "female" : "male", std::to_string(s.meanSpeech) + "/" + std::to_string(s.meanMusic));
        // Pauses between the sentences may score low, so a share is asked for: of 10 windows, at
        // least 6 must reach 0.5.
        EXPECT_GE(s.speechShare, 0.6) << "female " << female << " speech " << s.meanSpeech << " music " << s.meanMusic;
        EXPECT_LT(s.meanMusic, 0.3) << "female " << female;
    }
}

TEST_F(SoundClassifierTest, MusicScoresAsMusicAndDominates)
{
    // The noise bursts of the drums must not lift the speech score of even one window to 0.2,
    // because the highest score is checked and not the mean.
    for (const bool drums : {false, true}) {
        const auto s = summarise(test::music16k(10, 0.5, drums));
        ASSERT_GT(s.windows, 15u);
        // The rule of musicDominates: highest speech under 0.2, mean music over 0.5.
        EXPECT_LT(s.maxSpeech, 0.2) << "drums " << drums << " music " << s.meanMusic;
        EXPECT_GT(s.meanMusic, 0.5) << "drums " << drums << " speech " << s.maxSpeech;
    }
}

TEST_F(SoundClassifierTest, NoiseAndSilenceAreNeither)
{
    for (const auto& [what, sound] : {std::pair{"noise", voiced::fixture::whiteNoise(6, 0.2f)},
                                      std::pair{"silence", voiced::fixture::silence(6)}}) {
        const auto s = summarise(sound);
        // The bound is the score from which summarise counts a window as speech, so not one window
        // may count.
        EXPECT_LT(s.maxSpeech, 0.5) << what;
        EXPECT_LT(s.meanMusic, 0.3) << what;
    }
}

TEST(SoundClassifier, WindowsOverlapByHalf)
{
    SoundClassifier classifier;
    // Windows start kHop samples apart, so a fourth would need kWindow + 3 * kHop samples. This is
    // one short and gives three; the single sample fed next completes the fourth, which shows that
    // the classifier keeps its remainder between calls.
    const std::vector<float> sound(SoundClassifier::kWindow + 3 * SoundClassifier::kHop - 1, 0.0f);
    EXPECT_EQ(classifier.feed(sound).size(), 3u);
    EXPECT_EQ(classifier.feed(std::vector<float>(1, 0.0f)).size(), 1u);
}

}  // namespace
}  // namespace tolveramin
