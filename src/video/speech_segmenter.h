#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tolveramin {

// One stretch of heard speech, ready for the speech model: 16 kHz mono samples and when the
// first of them was heard, in seconds since the listener's origin.
struct SpeechSegment {
    std::vector<float> samples;
    double start = 0;
};

// Cuts a 16 kHz sound stream into stretches of speech by its loudness. It follows the
// background level with a noise floor that falls quickly and rises slowly, opens a stretch
// after a few loud 30 ms frames in a row (keeping a little of the sound before them), closes
// it after a pause, and cuts an overlong one at its quietest frame so no piece grows past
// about 9 s. Pure and single-threaded: the local listener runs it on its own thread.
class SpeechSegmenter {
public:
    static constexpr double kRate = 16000;
    static constexpr std::size_t kFrame = 480;            // 30 ms
    static constexpr float kInitialFloor = 0.004f;
    static constexpr float kMinThreshold = 0.006f;        // a near-silent room never counts as loud
    static constexpr float kLoudOverFloor = 2.5f;
    static constexpr int kOnsetFrames = 3;                // 90 ms: a click or a knock is shorter
    static constexpr std::size_t kPrerollSamples = 4800;  // 0.3 s: the soft start of the first word
    static constexpr int kEndFrames = 15;                 // 450 ms of quiet end a stretch
    static constexpr int kShortestFrames = 12;            // shorter bursts are noise, not words
    static constexpr std::size_t kLongestFrames = 300;    // 9 s: the model hears short pieces best
    static constexpr std::size_t kCutWindowFrames = 100;  // the cut is sought in the last 3 s
    static constexpr std::size_t kShortestRest = 2401;    // a shorter rest after a cut is the tail

    // A delivery of samples whose last one was heard `endTime` seconds after the origin;
    // gives the stretches it closed, in order. A remainder shorter than a frame waits for the
    // next delivery.
    [[nodiscard]] std::vector<SpeechSegment> push(std::span<const float> samples, double endTime);

    // A new listening run: the open stretch and everything collected are dropped; the noise
    // floor is kept, since the room has not changed.
    void restart();

    [[nodiscard]] bool inSpeech() const { return m_inSpeech; }
    [[nodiscard]] float noiseFloor() const { return m_noiseFloor; }

private:
    void process(std::span<const float> frame, std::vector<SpeechSegment>& out);
    void finish(std::size_t cut, std::vector<SpeechSegment>& out);
    // Seconds since the origin at which the sample with this index (counted since the start)
    // was heard, never below 0.
    [[nodiscard]] double timeOf(long long index) const;

    std::vector<float> m_pending;
    long long m_processed = 0;       // samples taken as frames since the start
    long long m_deliveryEnd = 0;     // index just past the last sample of the current delivery
    double m_endTime = 0;            // when that sample was heard
    std::vector<float> m_segment;
    long long m_segmentStart = 0;
    std::vector<float> m_frameLevels;
    bool m_inSpeech = false;
    int m_voicedRun = 0;
    int m_silentRun = 0;
    float m_noiseFloor = kInitialFloor;
    std::vector<float> m_preroll;
};

}  // namespace tolveramin
