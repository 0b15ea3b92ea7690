#pragma once

#include <QCoroTask>

#include <optional>
#include <utility>

namespace tolveramin::testing {

// QCoro::waitFor default-constructs its result, which a Result cannot be.
template <typename T>
QCoro::Task<std::optional<T>> heldResult(QCoro::Task<T> task)
{
    co_return co_await std::move(task);
}

// Runs a task to its end on this thread's event loop and gives its result.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    std::optional<T> result = QCoro::waitFor(heldResult(std::move(task)));
    return std::move(*result);
}

}  // namespace tolveramin::testing
