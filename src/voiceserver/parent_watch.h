#pragma once

#include <functional>

namespace tolveramin::voiced {

// Ends the server when the program that started it ends, so a crashed or killed program
// never leaves a voice server behind. Checks every 200 ms on its own thread: the parent is
// gone when we have been handed to another parent (getppid changed) or, for a parent that
// is not our direct one, when the process no longer exists. `onGone` runs on that thread.
void watchParent(long parentPid, std::function<void()> onGone);

}  // namespace tolveramin::voiced
