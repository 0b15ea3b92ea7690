#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace tolveramin::testing {

// Runs the event loop until `done` holds or `msecs` pass; tells which. For waiting on real
// processes, sockets and windows; never for rules measured in seconds (those use FakeClock).
// `pollMicroseconds` is the pause between two looks: sound tests that follow an output
// block by block look more often.
inline bool waitUntil(const std::function<bool()>& done, int msecs = 5000, unsigned long pollMicroseconds = 5000)
{
    QDeadlineTimer deadline(msecs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(pollMicroseconds);
    }
    return true;
}

}  // namespace tolveramin::testing
