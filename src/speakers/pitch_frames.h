#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tolveramin {

// The pitch analysis of the game's sound at 16 kHz: decimation by block means, 1024-sample
// frames with a 512-sample hop (64 ms frames every 32 ms), and the YIN pitch of each frame.
// Holds the samples that do not yet fill a frame. One thread at a time (the pitch worker).
class PitchFrames {
public:
    static constexpr double kRate = 16000;
    static constexpr std::size_t kFrame = 1024;
    static constexpr std::size_t kHop = 512;

    struct Reading {
        float hz;
        float rms;
    };

    // Appends samples of any rate (decimated by round(rate / 16000), at least 1; every result
    // counts as 16 kHz) and gives the readings of the voiced frames that became complete.
    // `decimated` receives the new 16 kHz samples, for the sound classifier.
    std::vector<Reading> append(std::span<const float> samples, double sourceRate, std::vector<float>* decimated = nullptr);

    // The decimation factor for a source rate: 48000 → 3, 44100 → 3, 16000 → 1, 8000 → 1.
    [[nodiscard]] static std::size_t decimation(double sourceRate);

    // YIN pitch of one frame: lags rate/400 … rate/70, silence gate RMS 0.0015, absolute
    // threshold 0.2, then down the slope to the local minimum; no interpolation. None for an
    // unvoiced, silent or too short frame.
    [[nodiscard]] static std::optional<float> yin(std::span<const float> frame, double rate);

    [[nodiscard]] std::size_t pending() const { return m_buffer.size() - m_start; }

private:
    std::vector<float> m_buffer;
    std::size_t m_start = 0;  // the first sample not yet dropped by the hop
};

}  // namespace tolveramin
