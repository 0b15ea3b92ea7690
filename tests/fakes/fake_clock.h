#pragma once

#include "core/clock.h"

#include <atomic>

namespace tolveramin {

// A clock that moves only when a test moves it. Starts at an arbitrary fixed point well away
// from the distant past, so "never" stays far behind.
class FakeClock final : public Clock {
public:
    SteadyTime now() const override { return SteadyTime(m_steady.load()); }
    WallTime wallNow() const override { return WallTime(m_wall.load()); }

    void advance(double seconds)
    {
        const auto step = fromSeconds(seconds);
        m_steady.store(m_steady.load() + step);
        m_wall.store(m_wall.load()
                     + std::chrono::duration_cast<WallTime::duration>(Seconds(seconds)));
    }
    void setWall(WallTime t) { m_wall.store(t.time_since_epoch()); }

private:
    std::atomic<SteadyTime::duration> m_steady{std::chrono::hours(1000)};
    // 2026-05-04 17:03:21 UTC
    std::atomic<WallTime::duration> m_wall{
        std::chrono::duration_cast<WallTime::duration>(std::chrono::seconds(1777914201))};
};

}  // namespace tolveramin
