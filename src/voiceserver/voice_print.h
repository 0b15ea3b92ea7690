#pragma once

#include <optional>
#include <vector>

namespace tolveramin::voiced {

// A fixed-length voice print from spectral statistics, and a female score from the pitch.
// The print is the mean and the spread of the spectral shape (24 log-spaced bands from 100
// to 7000 Hz, each frame's own level removed) over the frames our detector calls speech,
// scaled to length 1, so two prints compare by their dot product.
namespace VoicePrint {

inline constexpr std::size_t kLength = 48;

// Empty when the recording has no speech frames.
[[nodiscard]] std::vector<float> embedding(const std::vector<float>& samples16k);

// 0..1 from the median pitch: 0.5 at 165 Hz, towards 1 above. Nothing without voiced frames.
[[nodiscard]] std::optional<float> femaleScore(const std::vector<float>& samples, int rate);

}  // namespace VoicePrint
}  // namespace tolveramin::voiced
