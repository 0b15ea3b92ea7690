#pragma once

#include <cstddef>
#include <vector>

namespace tolveramin::voiced {

// Power spectrum of one frame (Hann window, radix-2 FFT). `size` must be a power of two;
// the frame is zero-padded or cut to it. Returns size/2 + 1 bins.
[[nodiscard]] std::vector<float> powerSpectrum(const float* frame, std::size_t count,
                                               std::size_t size);

}  // namespace tolveramin::voiced
