#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tolveramin::testing {

// `seconds` of a sine of `hz` at `rate` samples a second, peaking at `amplitude`.
inline std::vector<float> sine(double hz, double rate, double seconds, double amplitude)
{
    std::vector<float> out(std::size_t(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

}  // namespace tolveramin::testing
