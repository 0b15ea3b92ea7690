/*
 * Runs one capture test as a coroutine and reconnects the backend on request; deciding when to
 * repair is left to the caller.
 */
#include "reader/capture_repair.h"

#include "core/diagnostics.h"
#include "platform/capture_backend.h"

#include <QCoroSignal>

#include <memory>

namespace tolveramin {

CaptureRepair::CaptureRepair(CaptureBackend& backend, Clock& clock) : m_backend(backend), m_clock(clock) {}

QCoro::Task<CaptureHealth> CaptureRepair::serviceWorks()
{
    auto probe = std::make_unique<CaptureProbe>(m_backend, m_clock);
    probe->begin();
    // begin() can finish at once and emit its signal before anyone listens; awaiting the signal
    // afterwards would never resume.
    if (probe->isFinished()) co_return probe->result();
    co_return co_await qCoro(probe.get(), &CaptureProbe::finished);
}

Result<void> CaptureRepair::restartService()
{
    Result<void> reconnected = m_backend.reconnect();
    if (reconnected) Diagnostics::write(QStringLiteral("capture repair: reconnected to the display server"));
    else Diagnostics::write(QStringLiteral("capture repair: reconnect failed: ") + reconnected.failure().logText);
    return reconnected;
}

}  // namespace tolveramin
