#pragma once

// Shared by the engine's tests: running coroutines to their end and fast pauses.
#include "fakes/fake_clock.h"
#include "localtts/local_voice_engine.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <QCoroTimer>

#include <optional>

namespace tolveramin::test {

template <typename T>
T run(QCoro::Task<T>&& task)
{
    return testing::runTask(std::move(task));
}

// A pause that moves the fake clock by the pause and lets the event loop run for a
// millisecond, so the poll, the waits, loopback answers and child exits interleave as they
// would, without the real seconds passing.
inline std::function<QCoro::Task<void>(double)> fastPause(FakeClock& clock)
{
    return [&clock](double seconds) -> QCoro::Task<void> {
        clock.advance(seconds);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
}

}  // namespace tolveramin::test
