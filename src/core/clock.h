#pragma once

#include <chrono>

namespace tolveramin {

using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;
using Seconds = std::chrono::duration<double>;

// "Never happened" and "not yet": far enough away that any difference with them stays
// finite and no sum with a few hours overflows.
inline constexpr SteadyTime kDistantPast = SteadyTime{} - std::chrono::hours(24 * 365 * 100);
inline constexpr SteadyTime kDistantFuture = SteadyTime{} + std::chrono::hours(24 * 365 * 100);

inline double secondsBetween(SteadyTime from, SteadyTime to)
{
    return std::chrono::duration_cast<Seconds>(to - from).count();
}

inline SteadyTime::duration fromSeconds(double seconds)
{
    return std::chrono::duration_cast<SteadyTime::duration>(Seconds(seconds));
}

// Where every rule measured in seconds takes its time from, so that tests can move time
// by hand (tests/fakes/fake_clock.h). Callable from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual SteadyTime now() const = 0;
    [[nodiscard]] virtual WallTime wallNow() const = 0;

    // The machine's clocks.
    static Clock& system();
};

}  // namespace tolveramin
