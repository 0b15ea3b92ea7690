#pragma once

// Shared by the engine's tests: running coroutines to their end and fast pauses.
#include "fakes/fake_clock.h"
#include "localtts/local_voice_engine.h"

#include <QCoroTask>
#include <QCoroTimer>

#include <optional>

namespace tolveramin::test {

// QCoro::waitFor default-constructs its result, which a Result cannot be.
template <typename T>
QCoro::Task<std::optional<T>> held(QCoro::Task<T> task)
{
    co_return co_await std::move(task);
}

template <typename T>
T run(QCoro::Task<T>&& task)
{
    std::optional<T> result = QCoro::waitFor(held(std::move(task)));
    return std::move(*result);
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
