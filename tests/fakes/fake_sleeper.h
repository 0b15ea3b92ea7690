#pragma once

#include "fakes/fake_clock.h"
#include "reader/sleeper.h"

#include <QList>

namespace tolveramin {

// Waits by moving the fake clock, at once, and records every wait.
class FakeSleeper final : public Sleeper {
public:
    explicit FakeSleeper(FakeClock& clock) : m_clock(clock) {}

    QCoro::Task<void> sleep(double seconds) override
    {
        waits.push_back(seconds);
        m_clock.advance(seconds);
        co_return;
    }

    QList<double> waits;

private:
    FakeClock& m_clock;
};

}  // namespace tolveramin
