/*
 * Wakes periodically while the reader runs and restarts it when the loop tick is too old. start()
 * and cancel() raise the generation, which ends any earlier run() at its next check.
 */
#include "reader/watchdog.h"

#include "core/diagnostics.h"
#include "reader/sleeper.h"

namespace tolveramin {

Watchdog::Watchdog(Clock& clock, Sleeper& sleeper, Reader reader)
    : m_clock(clock), m_sleeper(sleeper), m_reader(std::move(reader)), m_lastLoopTick(clock.now())
{
}

Watchdog::~Watchdog() { *m_alive = false; }

void Watchdog::start()
{
    ++m_generation;
    m_lastLoopTick = m_clock.now();
    run(m_generation);
}

void Watchdog::cancel()
{
    ++m_generation;
    m_watching = false;
}

QCoro::Task<void> Watchdog::run(quint64 generation)
{
    // This copy outlives the watchdog, so after each wait the flag is tested before any member is
    // touched.
    const std::shared_ptr<bool> alive = m_alive;
    m_watching = true;
    for (;;) {
        co_await Sleeper::nextTurn();
        // An outdated run leaves m_watching alone, as it now belongs to whoever raised the
        // generation.
        if (!*alive || generation != m_generation) co_return;
        co_await m_sleeper.sleep(kPeriodSeconds);
        if (!*alive || generation != m_generation) co_return;
        if (!m_reader.isRunning()) break;
        checkStall();
    }
    m_watching = false;
}

bool Watchdog::checkStall()
{
    const SteadyTime now = m_clock.now();
    // A long pause is no stall: the stall clock starts afresh when the pause ends.
    if (m_reader.paused()) {
        m_lastLoopTick = now;
        return false;
    }
    const double silent = secondsBetween(m_lastLoopTick, now);
    if (silent <= kStallSeconds) return false;
    // Spacing keeps a stall that outlasts one restart from causing another at every check.
    if (secondsBetween(m_lastRestart, now) <= kRestartSpacingSeconds) return false;
    m_lastRestart = now;
    Diagnostics::write(QString::asprintf("watchdog: scan loop stalled %.0fs — restarting capture", silent));
    // Not awaited: the coroutine goes on by itself after its first suspension.
    restart();
    return true;
}

QCoro::Task<void> Watchdog::restart()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_reader.stop();
    co_await m_sleeper.sleep(kRestartPauseSeconds);
    if (!*alive) co_return;
    m_reader.start();
    m_reader.setStatus(kRestartedStatus);
}

}  // namespace tolveramin
