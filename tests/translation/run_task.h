#pragma once

#include "support/run_task.h"

namespace tolveramin {
using testing::runTask;
}  // namespace tolveramin
