#pragma once

#include "core/game_loudness.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

namespace tolveramin {

// The band-pass around the voice band of a game's sound: the constant 0 dB peak gain
// band-pass of the Audio EQ Cookbook at 1100 Hz with a quality factor of 0.25 (wide enough
// to hold most of a voice's formants). Normalised: b1 is 0, a0 is 1.
struct BandPass {
    static constexpr double kCentreHz = 1100.0;

    float b0 = 0, b2 = 0, a1 = 0, a2 = 0;

    [[nodiscard]] static BandPass design(double sampleRate, double centreHz = kCentreHz);
};

// One filter's memory: x[n−1], x[n−2], y[n−1], y[n−2].
struct FilterState {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

inline float filterStep(const BandPass& f, FilterState& s, float x)
{
    const float y = f.b0 * x + f.b2 * s.x2 - f.a1 * s.y1 - f.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

// The settings the audio thread reads once per block. Written on the main thread at any time
// as single stores; a change takes effect at the next block.
struct DuckingControls {
    std::atomic<float> targetGain{1.0f};   // the gain the sound moves towards, 0…1
    std::atomic<float> downSeconds{0.12f}; // time constant while the gain falls
    std::atomic<float> upSeconds{0.5f};    // time constant while the gain rises
    std::atomic<bool> speechOnly{true};    // lower only the voice band of the centre
    std::atomic<bool> removeVoice{false};  // take the centre's voice band out for good
};

// What one block carried, for the loudness.
struct BlockEnergy {
    double sumOfSquares = 0;  // over every input sample, before any gain
    std::size_t samples = 0;
    std::size_t frames = 0;
};

// The gain stage of the ducker on interleaved float blocks. The gain moves by one-pole
// smoothing per sample (per frame on the stereo voice path), never in steps per block.
//
// Voice path (speech only, two channels): mid = (L+R)/2, side = (L−R)/2, y = band-pass(mid);
// the centre becomes z·mid − (z−g)·y and the sides z·side, with z = 1 − 0.35·(1−g): while
// ducking the centre's voice band falls to g and everything else at most 35 % below normal.
// With voice removal the gain heads for 0 and z stays 1, so the centre's voice band fades
// out and stays out while the rest is untouched.
// General path (any other layout): with speech only, per channel f·x − (f−g)·band-pass(x)
// with f = 1 − 0.35·(1−g); without, g·x.
//
// `prepare` runs on the owner's thread before the audio starts; `render` on the audio thread
// only, where it neither locks nor allocates (the filter memory is allocated here, once).
class DuckingDsp {
public:
    static constexpr int kMaxFilters = 16;
    static constexpr float kSpeechOnlyFloor = 0.35f;  // how far the rest may fall while ducking

    explicit DuckingDsp(DuckingControls& controls);

    // A rate of 0 or below becomes 48000; fewer than one channel becomes one. Restarts the
    // gain at 1 and clears the filters.
    void prepare(double sampleRate, int channels);

    // `in` and `out` hold `frames` interleaved frames of `channels()` samples; they may be the
    // same buffer.
    BlockEnergy render(const float* in, float* out, std::size_t frames) noexcept;

    [[nodiscard]] double sampleRate() const { return m_sampleRate; }
    [[nodiscard]] int channels() const { return m_channels; }
    [[nodiscard]] const BandPass& bandPass() const { return m_bandPass; }
    // The gain reached at the end of the last block (audio thread; read elsewhere only when
    // the audio has stopped, or as a rough read-out).
    [[nodiscard]] float currentGain() const { return m_currentGain.load(std::memory_order_relaxed); }

private:
    DuckingControls& m_controls;
    double m_sampleRate = 48000;
    int m_channels = 2;
    BandPass m_bandPass;
    std::unique_ptr<std::array<FilterState, kMaxFilters>> m_filters;
    std::atomic<float> m_currentGain{1.0f};
};

// The smoothing of the game's loudness: the block's level in dB (rms, floored at −100 dB)
// pulls the running value with a time constant of 1.5 s of audio.
[[nodiscard]] float smoothedLoudness(float db, const BlockEnergy& block, double sampleRate);

// Folds one block into the shared loudness record. Lock-free; callable on an audio thread.
// One writer at a time in practice (the tap or the pitch monitor); a lost update between
// the two only delays the smoothing by one block.
void recordLoudness(GameLoudness& loudness, const BlockEnergy& block, double sampleRate, SteadyTime now);

// A one-pole step in time, for gains that move in steps (a stream's volume set a few dozen
// times a second): where a gain at `current` stands `seconds` later on its way to `target`.
// A time constant too short to matter jumps straight to the target.
[[nodiscard]] double rampedGain(double current, double target, double seconds, double timeConstant);

}  // namespace tolveramin
