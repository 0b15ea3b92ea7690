/*
 * Turns waits given in seconds into Qt event-loop timers, so a waiting coroutine is suspended
 * while its thread goes on handling events.
 */
#include "reader/sleeper.h"

#include <QCoroTimer>

#include <chrono>
#include <cmath>

namespace tolveramin {

namespace {

class TimerSleeper final : public Sleeper {
public:
    QCoro::Task<void> sleep(double seconds) override
    {
        // Negative waits count as zero; others round to whole milliseconds, so 0.012 s becomes 12
        // ms.
        const auto wait = std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000.0));
        co_await QCoro::sleepFor(wait);
    }
};

}  // namespace

QCoro::Task<void> Sleeper::nextTurn() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

Sleeper& Sleeper::real()
{
    static TimerSleeper sleeper;
    return sleeper;
}

}  // namespace tolveramin
