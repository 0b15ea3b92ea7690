#pragma once

#include "core/result.h"

#include <QString>

#include <functional>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace tolveramin {

// The program's one connection to the sound server (PulseAudio, or PipeWire's pulse server):
// a libpulse threaded mainloop, named "tolveramin.pulse", and one context on it. Every
// stream callback of the program's sound runs on that mainloop's thread.
//
// All calls that touch libpulse objects are made with the mainloop locked (`Lock`), from any
// thread but the mainloop's own; callbacks run there with the lock already held and wake
// waiters with `signal()`. No wait here is without a time limit.
class PulseContext {
public:
    static constexpr int kWaitMilliseconds = 3000;

    // Connects to the server that PULSE_SERVER (or the user's configuration) names, never
    // starting one, and waits until the context is ready. NoSoundServer when there is none.
    [[nodiscard]] static Result<std::unique_ptr<PulseContext>> connect(const QString& clientName);
    ~PulseContext();

    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    class Lock {
    public:
        explicit Lock(PulseContext& context);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        PulseContext& m_context;
    };

    [[nodiscard]] pa_threaded_mainloop* mainloop() const { return m_mainloop; }
    [[nodiscard]] pa_context* context() const { return m_context; }

    // The context is connected and usable (lock held).
    [[nodiscard]] bool isReady() const;

    // Lock held, not on the mainloop thread: sleeps on the mainloop's condition until `done`
    // holds, the context fails, or `msecs` pass; tells whether `done` holds.
    bool waitFor(const std::function<bool()>& done, int msecs = kWaitMilliseconds);

    // Lock held: waits until the operation is no longer running and drops it. False when it
    // did not finish in time (it is cancelled then) or `operation` is null.
    bool await(pa_operation* operation, int msecs = kWaitMilliseconds);

    // From a callback on the mainloop thread: wakes `waitFor`.
    void signal();

    // A failure of `step` with the context's own error text, for the log.
    [[nodiscard]] Failure failure(const QString& step, FailureKind kind = FailureKind::NoSoundServer) const;

private:
    PulseContext() = default;

    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
};

}  // namespace tolveramin
