#include "voiceserver/spectrum.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tolveramin::voiced {

std::vector<float> powerSpectrum(const float* frame, std::size_t count, std::size_t size)
{
    std::vector<std::complex<double>> a(size);
    const std::size_t n = std::min(count, size);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n > 1 ? n - 1 : 1));
        a[i] = frame[i] * w;
    }
    // Bit-reversal permutation, then iterative butterflies.
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= size; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < size; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<float> power(size / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = static_cast<float>(std::norm(a[k]));
    return power;
}

}  // namespace tolveramin::voiced
