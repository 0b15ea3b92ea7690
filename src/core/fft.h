#pragma once

// The radix-2 fast Fourier transform shared by the program's sound measures and the voice
// server's spectra. Header only and free of Qt, so the voice server uses it without core.
#include <complex>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace tolveramin {

// Transforms the `n` points at `a` in place; `n` must be a power of two.
inline void fftInPlace(std::complex<double>* a, std::size_t n)
{
    // Bit-reversal permutation, then iterative butterflies.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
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
}

}  // namespace tolveramin
