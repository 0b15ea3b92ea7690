#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "reader/capture_probe.h"

#include <QCoroTask>

namespace tolveramin {

class CaptureBackend;

// Tells a capture that runs but gives no frames apart from a capture that is broken as such,
// and repairs the latter. On X11 there is no capture service to restart: a repair makes a new
// connection to the display server (which brings capture back after the server restarted).
// No process is ever ended. Main thread.
class CaptureRepair {
public:
    CaptureRepair(CaptureBackend& backend, Clock& clock);

    // Tests capture as such (CaptureProbe): about 3 s at most.
    QCoro::Task<CaptureHealth> serviceWorks();

    // Connects to the display server afresh and tells the real outcome; writes it to the log.
    Result<void> restartService();

private:
    CaptureBackend& m_backend;
    Clock& m_clock;
};

}  // namespace tolveramin
