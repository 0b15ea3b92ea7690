/*
 * Tapers a frame, transforms it and returns the squared magnitude of each bin.
 */
#include "voiceserver/spectrum.h"

#include "core/fft.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tolveramin::voiced {

std::vector<float> powerSpectrum(const float* frame, std::size_t count, std::size_t size)
{
    std::vector<std::complex<double>> a(size);
    const std::size_t n = std::min(count, size);
    for (std::size_t i = 0; i < n; ++i) {
        // The window spans the n samples kept, not the padded size, so the frame fades to zero
        // where padding begins; the inner test avoids dividing by zero when n is 1.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n > 1 ? n - 1 : 1));
        a[i] = frame[i] * w;
    }
    fftInPlace(a.data(), size);
    std::vector<float> power(size / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = static_cast<float>(std::norm(a[k]));
    return power;
}

}  // namespace tolveramin::voiced
