#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tolveramin::voiced {

// Pitch of a voice by normalised autocorrelation over 40 ms frames (20 ms hop), searched
// between 60 and 450 Hz. A frame counts as voiced when it is loud enough (above -45 dBFS)
// and its best correlation is at least 0.55.
namespace PitchTracker {

// One value per voiced frame, in Hz.
[[nodiscard]] std::vector<float> voicedPitches(const std::vector<float>& samples, int rate);

// Median of the voiced frames, or nothing when there are fewer than 4.
[[nodiscard]] std::optional<float> median(const std::vector<float>& samples, int rate);

}  // namespace PitchTracker
}  // namespace tolveramin::voiced
