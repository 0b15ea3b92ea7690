// SpeechSegmenter: when a stretch of speech opens, closes and is cut, and when its samples
// were heard. Frames are square waves of a given level, so each frame's loudness is exact.
#include "video/speech_segmenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {

constexpr std::size_t kFrame = SpeechSegmenter::kFrame;
constexpr double kRate = SpeechSegmenter::kRate;

// A stream built frame by frame.
struct Sound {
    std::vector<float> samples;
    Sound& frames(int count, float level)
    {
        for (int f = 0; f < count; ++f)
            for (std::size_t i = 0; i < kFrame; ++i) samples.push_back(i % 2 ? -level : level);
        return *this;
    }
    Sound& loud(int count) { return frames(count, 0.1f); }
    Sound& quiet(int count) { return frames(count, 0.0f); }
};

// The whole stream in one delivery, heard from the origin on.
std::vector<SpeechSegment> segmentsOf(const Sound& sound)
{
    SpeechSegmenter segmenter;
    return segmenter.push(sound.samples, double(sound.samples.size()) / kRate);
}

float frameLevel(const std::vector<float>& samples, std::size_t frame)
{
    double sum = 0;
    for (std::size_t i = frame * kFrame; i < (frame + 1) * kFrame; ++i) sum += double(samples[i]) * samples[i];
    return float(std::sqrt(sum / kFrame));
}

TEST(SpeechSegmenter, ThreeLoudFramesInARowOpenAStretchTwoDoNot)
{
    struct Case { int run; std::size_t segments; };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{4, 1}}) {
        // Runs of loud frames, each broken by one quiet frame, for about 2 s.
        Sound sound;
        sound.quiet(20);
        for (int i = 0; i < 20; ++i) sound.loud(c.run).quiet(1);
        sound.quiet(20);
        EXPECT_EQ(segmentsOf(sound).size(), c.segments) << c.run << " loud frames in a row";
    }
}

TEST(SpeechSegmenter, AStretchStartsWithTheSoundJustBeforeItsOnset)
{
    Sound sound;
    sound.quiet(20).loud(40).quiet(20);
    const auto segments = segmentsOf(sound);
    ASSERT_EQ(segments.size(), 1u);
    // 0.3 s kept: the 3 onset frames and the 7 quiet ones before them.
    EXPECT_NEAR(segments[0].start, 13 * kFrame / kRate, 1e-9);
    // Up to the end of the 15 quiet frames that closed it.
    EXPECT_EQ(segments[0].samples.size(), (7 + 40 + 15) * kFrame);
}

TEST(SpeechSegmenter, FifteenQuietFramesEndAStretchFourteenDoNot)
{
    struct Case { int pause; std::size_t segments; };
    for (const Case c : {Case{13, 1}, Case{14, 1}, Case{15, 2}, Case{16, 2}}) {
        Sound sound;
        sound.quiet(20).loud(30).quiet(c.pause).loud(30).quiet(20);
        EXPECT_EQ(segmentsOf(sound).size(), c.segments) << "pause of " << c.pause << " frames";
    }
}

TEST(SpeechSegmenter, ABurstShorterThanTwelveFramesAfterItsOnsetIsDropped)
{
    struct Case { int after; std::size_t segments; };
    for (const Case c : {Case{10, 0}, Case{11, 0}, Case{12, 1}, Case{13, 1}}) {
        Sound sound;
        sound.quiet(20).loud(3 + c.after).quiet(20);
        EXPECT_EQ(segmentsOf(sound).size(), c.segments) << c.after << " frames after the onset";
    }
}

TEST(SpeechSegmenter, TwentySecondsOfSpeechComeInPiecesCutAtTheirQuietestFrame)
{
    // Syllables: nine loud frames of changing level, then a dip of changing depth, for 20 s.
    Sound sound;
    sound.quiet(20);
    for (int syllable = 0; syllable < 67; ++syllable) {
        for (int f = 0; f < 9; ++f) sound.frames(1, 0.2f + 0.01f * float((syllable + f) % 10));
        sound.frames(1, 0.02f + 0.002f * float(syllable % 7));
    }
    const std::size_t speechFrames = 67 * 10;
    sound.quiet(20);
    const auto segments = segmentsOf(sound);
    ASSERT_GE(segments.size(), 3u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& piece = segments[i].samples;
        total += piece.size();
        // 300 frames after the onset and the 0.3 s before it.
        EXPECT_LE(piece.size(), 300 * kFrame + SpeechSegmenter::kPrerollSamples) << "piece " << i;
        if (i + 1 == segments.size()) break;
        // The next piece starts where this one was cut.
        EXPECT_NEAR(segments[i + 1].start, segments[i].start + double(piece.size()) / kRate, 1e-9) << "piece " << i;
        // Cut just after the quietest frame of the last 3 s.
        const std::size_t frames = piece.size() / kFrame;
        ASSERT_EQ(piece.size() % kFrame, 0u);
        float lowest = 1;
        for (std::size_t f = frames - 100; f < frames; ++f) lowest = std::min(lowest, frameLevel(piece, f));
        EXPECT_FLOAT_EQ(frameLevel(piece, frames - 1), lowest) << "piece " << i;
    }
    // Nothing of the speech is lost between the pieces.
    EXPECT_GE(total, speechFrames * kFrame);
}

TEST(SpeechSegmenter, StartTimesFollowTheDeliveriesAndNeverFallBelowZero)
{
    Sound sound;
    sound.quiet(40).loud(40).quiet(20);
    // Small deliveries, as the sound arrives, heard from 5 s after the origin.
    {
        SpeechSegmenter segmenter;
        std::vector<SpeechSegment> segments;
        for (std::size_t at = 0; at < sound.samples.size(); at += 170) {
            const std::size_t n = std::min<std::size_t>(170, sound.samples.size() - at);
            const double heardAt = 5.0 + double(at + n) / kRate;
            for (auto& s : segmenter.push(std::span<const float>(sound.samples).subspan(at, n), heardAt))
                segments.push_back(std::move(s));
        }
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_NEAR(segments[0].start, 5.0 + double(33 * kFrame) / kRate, 1e-9);
    }
    // One delivery whose first samples would lie before the origin.
    {
        SpeechSegmenter segmenter;
        const auto segments = segmenter.push(sound.samples, 1.0);
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].start, 0.0);
    }
}

TEST(SpeechSegmenter, ARestartDropsTheOpenStretchButKeepsTheNoiseFloor)
{
    SpeechSegmenter segmenter;
    Sound speech;
    speech.quiet(10).loud(60);
    EXPECT_TRUE(segmenter.push(speech.samples, 1.0).empty());
    EXPECT_TRUE(segmenter.inSpeech());
    const float floor = segmenter.noiseFloor();
    EXPECT_GT(floor, SpeechSegmenter::kInitialFloor);
    segmenter.restart();
    EXPECT_FALSE(segmenter.inSpeech());
    EXPECT_EQ(segmenter.noiseFloor(), floor);
    Sound rest;
    rest.quiet(20);
    EXPECT_TRUE(segmenter.push(rest.samples, 2.0).empty());
}

TEST(SpeechSegmenter, SpeechOverASteadyHumStillStandsOut)
{
    // A hum that the floor has settled on is quiet; speech at a few times its level is loud.
    SpeechSegmenter segmenter;
    Sound hum;
    hum.frames(3000, 0.01f);
    (void)segmenter.push(hum.samples, 0);
    EXPECT_FALSE(segmenter.inSpeech());
    EXPECT_NEAR(segmenter.noiseFloor(), 0.01f, 0.001f);
    Sound speech;
    speech.frames(40, 0.05f).frames(20, 0.01f);
    EXPECT_EQ(segmenter.push(speech.samples, 100).size(), 1u);
}

}  // namespace
}  // namespace tolveramin
