/*
 * Opens one libpulse connection on its own mainloop thread and turns that library's asynchronous
 * replies into bounded, blocking waits. Callbacks only signal the mainloop; the waiting thread
 * wakes, tests its condition again and either goes on or sleeps until the deadline. Setup and
 * every later wait share this one loop, so the mainloop must be locked before waiting and unlocked
 * before the connection is destroyed.
 */
#include "platform/linux/pulse_context.h"

#include <pulse/pulseaudio.h>

namespace tolveramin {

namespace {

const QString kNoServerText = QStringLiteral("Звуковой сервер недоступен: звук игры не приглушается.");

void wakeOnStateChange(pa_context*, void* userdata)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void wakeOnTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

}  // namespace

Result<std::unique_ptr<PulseContext>> PulseContext::connect(const QString& clientName)
{
    std::unique_ptr<PulseContext> self(new PulseContext);
    self->m_mainloop = pa_threaded_mainloop_new();
    if (!self->m_mainloop)
        return Failure{FailureKind::NoSoundServer, kNoServerText, QStringLiteral("audio: no pulse mainloop")};
    pa_threaded_mainloop_set_name(self->m_mainloop, "tolveramin.pulse");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, clientName.toUtf8().constData());
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "app.tolveramin");
    self->m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(self->m_mainloop),
                                                   clientName.toUtf8().constData(), props);
    pa_proplist_free(props);
    if (!self->m_context)
        return Failure{FailureKind::NoSoundServer, kNoServerText, QStringLiteral("audio: no pulse context")};
    pa_context_set_state_callback(self->m_context, wakeOnStateChange, self->m_mainloop);
    // The loop thread is not running yet, so no lock is needed up to here, and the callback is
    // already in place for the first state change.
    if (pa_context_connect(self->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return self->failure(QStringLiteral("connect"));
    if (pa_threaded_mainloop_start(self->m_mainloop) < 0)
        return Failure{FailureKind::NoSoundServer, kNoServerText, QStringLiteral("audio: pulse mainloop did not start")};
    // Declared after `self`, so an early return unlocks before the destructor stops the thread;
    // stopping with the lock held would deadlock.
    Lock lock(*self);
    // A failed context also ends this wait, so a refused connection returns at once; that is why
    // `isReady()` is checked again below.
    const bool ready = self->waitFor([&] {
        const pa_context_state_t state = pa_context_get_state(self->m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!ready || !self->isReady()) return self->failure(QStringLiteral("connect"));
    return self;
}

PulseContext::~PulseContext()
{
    // Joins the loop thread, so the teardown below needs no lock. Either pointer is null if
    // `connect` gave up early.
    if (m_mainloop) pa_threaded_mainloop_stop(m_mainloop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_mainloop) pa_threaded_mainloop_free(m_mainloop);
}

PulseContext::Lock::Lock(PulseContext& context) : m_context(context)
{
    pa_threaded_mainloop_lock(m_context.m_mainloop);
}

PulseContext::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(m_context.m_mainloop);
}

bool PulseContext::isReady() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseContext::waitFor(const std::function<bool()>& done, int msecs)
{
    if (done()) return true;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_mainloop);
    // A fixed deadline, so unrelated wakes don't extend the wait: 3000 ms gives now + 3,000,000
    // µs.
    const pa_usec_t end = pa_rtclock_now() + pa_usec_t(msecs) * PA_USEC_PER_MSEC;
    // The mainloop wait has no timeout of its own; this timer supplies the wake at the deadline.
    pa_time_event* timer = pa_context_rttime_new(m_context, end, wakeOnTime, m_mainloop);
    bool holds = false;
    while (!(holds = done())) {
        if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) break;
        if (pa_rtclock_now() >= end) break;
        // Releases the lock while asleep and retakes it before returning, so callbacks can run and
        // change what `done` reads.
        pa_threaded_mainloop_wait(m_mainloop);
    }
    if (timer) api->time_free(timer);
    return holds;
}

bool PulseContext::await(pa_operation* operation, int msecs)
{
    if (!operation) return false;
    // The state changes on the mainloop thread, which needs the lock we hold: no wake is missed.
    pa_operation_set_state_callback(
        operation, [](pa_operation*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        m_mainloop);
    // A cancelled operation also counts as finished, so true does not mean that the server carried
    // out the request.
    const bool finished = waitFor([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, msecs);
    // After cancelling, the operation's callback no longer runs, so it cannot touch the caller's
    // data later.
    if (!finished) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return finished;
}

void PulseContext::signal()
{
    pa_threaded_mainloop_signal(m_mainloop, 0);
}

Failure PulseContext::failure(const QString& step, FailureKind kind) const
{
    const int code = m_context ? pa_context_errno(m_context) : PA_ERR_UNKNOWN;
    return Failure{kind, kNoServerText,
                   QStringLiteral("audio: %1 failed: %2").arg(step, QString::fromUtf8(pa_strerror(code)))};
}

}  // namespace tolveramin
