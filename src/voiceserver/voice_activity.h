#pragma once

#include <cstddef>
#include <vector>

namespace tolveramin::voiced {

// Our voice-activity detector: one speech probability per 32 ms frame (512 samples at
// 16 kHz; a last partial frame counts when it holds at least half a frame). Three cues,
// multiplied:
// - loudness above the recording's own noise floor (its 10th percentile frame level plus
//   9 dB, kept between -50 and -30 dBFS, so digital silence and hiss stay out and a
//   recording that is all speech keeps its speech);
// - a peaked spectrum (low spectral flatness between 100 and 4000 Hz): voices have
//   harmonics and formants, noise is flat;
// - most energy inside the voice band (80 to 4000 Hz), which rumble and hiss are not.
namespace VoiceActivity {

inline constexpr std::size_t kFrame = 512;

[[nodiscard]] std::vector<float> probabilities(const std::vector<float>& samples16k);

}  // namespace VoiceActivity
}  // namespace tolveramin::voiced
