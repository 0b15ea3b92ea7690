#pragma once

#include "core/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tolveramin {

class Sleeper;

// Restarts reading when the scan loop has stopped ticking: it wakes every 5 s and, unless
// reading is paused (video speech mode, a paused video, the automatic pause), restarts when
// the loop has not ticked for more than 15 s and the last such restart is more than 60 s
// old: stop, a 1 s wait, start, and a status that says so. Main thread.
class Watchdog {
public:
    static constexpr double kPeriodSeconds = 5.0;
    static constexpr double kStallSeconds = 15.0;
    static constexpr double kRestartSpacingSeconds = 60.0;
    static constexpr double kRestartPauseSeconds = 1.0;
    static inline const QString kRestartedStatus = QStringLiteral("Чтение зависло — перезапустил автоматически.");

    // What the watchdog reads and does; each is called on the main thread.
    struct Reader {
        std::function<bool()> isRunning;
        std::function<bool()> paused;
        std::function<void()> stop;
        std::function<void()> start;
        std::function<void(const QString&)> setStatus;
    };

    Watchdog(Clock& clock, Sleeper& sleeper, Reader reader);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // (Re)starts the 5 s task; the loop counts as having ticked now.
    void start();
    // Ends the task at its next wake-up. The spacing of restarts is kept.
    void cancel();
    [[nodiscard]] bool watching() const { return m_watching; }

    // The scan loop begins a step.
    void tick() { m_lastLoopTick = m_clock.now(); }

    // One look; true when it began a restart.
    bool checkStall();

    [[nodiscard]] SteadyTime lastLoopTick() const { return m_lastLoopTick; }
    [[nodiscard]] SteadyTime lastRestart() const { return m_lastRestart; }

private:
    QCoro::Task<void> run(quint64 generation);
    QCoro::Task<void> restart();

    Clock& m_clock;
    Sleeper& m_sleeper;
    Reader m_reader;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_generation = 0;
    bool m_watching = false;
    SteadyTime m_lastLoopTick;
    SteadyTime m_lastRestart = kDistantPast;
};

}  // namespace tolveramin
