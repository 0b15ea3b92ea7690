#pragma once

#include <QCoroTask>

namespace tolveramin {

// The waits of the reading tasks. The real one is a timer on the main thread's event loop;
// tests hand one that moves their fake clock instead, so no test waits for a rule measured in
// seconds.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Resumes after `seconds` on the thread that awaits (the main thread).
    virtual QCoro::Task<void> sleep(double seconds) = 0;

    // Timers of the event loop.
    static Sleeper& real();
    // Resumes on the next turn of the event loop: long-lived loops await it between their
    // rounds, so they never run on without handing the thread back (also with a sleeper
    // whose waits end at once).
    static QCoro::Task<void> nextTurn();
};

}  // namespace tolveramin
