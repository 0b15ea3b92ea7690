#pragma once

// Running the speech coroutines to their end in a test.
#include <QCoroTask>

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

inline void run(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

}  // namespace tolveramin::test
