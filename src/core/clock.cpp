/*
 * Supplies the machine's real clocks through the Clock interface, as one shared stateless instance
 * created on first use.
 */
#include "core/clock.h"

namespace tolveramin {

namespace {
class SystemClock final : public Clock {
public:
    SteadyTime now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
};
}  // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

}  // namespace tolveramin
