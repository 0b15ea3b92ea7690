/*
 * Polls one process id from a detached thread and runs the callback a single time, once that
 * process is gone.
 */
#include "voiceserver/parent_watch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace tolveramin::voiced {

void watchParent(long parentPid, std::function<void()> onGone)
{
    if (parentPid <= 0) return;
    const auto parent = static_cast<pid_t>(parentPid);
    // If the parent ended before this line, the comparison fails and the kill probe, which then
    // finds no such process, still notices.
    const bool direct = ::getppid() == parent;
    std::thread([parent, direct, onGone = std::move(onGone)] {
        for (;;) {
            const bool gone = direct ? ::getppid() != parent
                                     : (::kill(parent, 0) != 0 && errno == ESRCH);
            if (gone) {
                onGone();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }).detach();
}

}  // namespace tolveramin::voiced
