#pragma once

// Running the speech coroutines to their end in a test.
#include "support/run_task.h"

#include <QCoroTask>

namespace tolveramin::test {

template <typename T>
T run(QCoro::Task<T>&& task)
{
    return testing::runTask(std::move(task));
}

inline void run(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

}  // namespace tolveramin::test
