#pragma once

#include "core/clock.h"
#include "platform/capture_backend.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace tolveramin {

// What a test of capture as such found.
enum class CaptureHealth {
    Works,    // a test stream of the display delivered within the time
    Broken,   // the display server did not answer, or its stream stayed silent
    Unknown,  // no test could be set up (no X session, no display): nothing is known
};

[[nodiscard]] const char* captureHealthText(CaptureHealth health);

// One test of capture as such, apart from any window: a tiny stream of the first display
// (160 × 90 pixels, at most 10 frames a second) must give a sign of life within 3 s. A display
// server that is not reachable is tried again on every poll until the time is up, so a server
// that is gone reads as broken, and one that comes back in time as working.
//
// Main thread. `begin()` sets up the test; then `poll()` runs every 0.1 s (its timer, or the
// test's hand) until `finished` is emitted, once.
class CaptureProbe : public QObject {
    Q_OBJECT
public:
    static constexpr double kSeconds = 3.0;
    static constexpr int kPollMilliseconds = 100;

    CaptureProbe(CaptureBackend& backend, Clock& clock, QObject* parent = nullptr);
    ~CaptureProbe() override;

    // Sets up the test stream and starts polling on a timer; `timer` false leaves the polls
    // to the caller.
    void begin(bool timer = true);
    void poll();

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] CaptureHealth result() const { return m_result; }

signals:
    void finished(tolveramin::CaptureHealth health);

private:
    class Sink;
    // Lists the displays and starts the test stream; false when the test cannot be made.
    bool setUp();
    void finish(CaptureHealth health);

    CaptureBackend& m_backend;
    Clock& m_clock;
    SteadyTime m_began{};
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<CaptureStream> m_stream;
    bool m_serverDown = false;
    bool m_finished = false;
    CaptureHealth m_result = CaptureHealth::Unknown;
    class QTimer* m_timer = nullptr;
};

}  // namespace tolveramin

Q_DECLARE_METATYPE(tolveramin::CaptureHealth)
