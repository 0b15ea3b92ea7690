#pragma once

#include "core/clock.h"
#include "reader/console_link_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class PS5Probe;
class Sleeper;

// Watches a PlayStation console on the local network while a console remote-play client
// runs: finds it with the console's discovery request, then pings it every 2 s and asks the
// discovery again every 20 s; publishes ok (latency, awake), lost (since its last answer),
// off (no client) or searching. The loss and the return are logged once each. Main thread;
// the blocking network calls run one at a time on a worker.
class PS5Link final : public QObject, public ConsoleLinkState {
    Q_OBJECT
    // "off", "searching", "ok" or "lost".
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(int ms READ ms NOTIFY stateChanged)
    Q_PROPERTY(bool awake READ stateAwake NOTIFY stateChanged)
    Q_PROPERTY(QDateTime since READ since NOTIFY stateChanged)
    // The console's host name from its last discovery answer; null when none.
    Q_PROPERTY(QVariant name READ nameValue NOTIFY nameChanged)

public:
    enum class Kind { Ok, Lost, Off, Searching };
    struct State {
        Kind kind = Kind::Off;
        int ms = 0;         // ok
        bool awake = true;  // ok
        WallTime since{};   // lost
        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr double kCycleSeconds = 2.0;
    static constexpr double kIdleSeconds = 3.0;
    static constexpr double kLostSeconds = 3.0;
    static constexpr double kForgetSeconds = 30.0;
    static constexpr double kRediscoverSeconds = 20.0;
    static constexpr double kSlowPingMs = 150.0;

    struct Parts {
        PS5Probe* probe = nullptr;
        Clock* clock = nullptr;
        Sleeper* sleeper = nullptr;
        // Whether a console remote-play client (PS Remote Play, Chiaki, PXPlay) runs.
        std::function<bool()> clientRunning;
    };

    explicit PS5Link(Parts parts, QObject* parent = nullptr);
    ~PS5Link() override;

    // Starts the watch unless it runs already.
    void start();
    // Ends the watch at its next wake-up (the program's end; tests).
    void cancel();

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const std::optional<QString>& name() const { return m_name; }
    [[nodiscard]] const std::optional<QString>& address() const { return m_address; }
    [[nodiscard]] std::uint16_t sequence() const { return m_sequence; }
    [[nodiscard]] bool consoleLost() const override { return m_state.kind == Kind::Lost; }

    // One cycle of the watch, waits included (tests drive it cycle by cycle).
    QCoro::Task<void> cycle();

    [[nodiscard]] QString stateName() const;
    [[nodiscard]] int ms() const { return m_state.ms; }
    [[nodiscard]] bool stateAwake() const { return m_state.awake; }
    [[nodiscard]] QDateTime since() const;
    [[nodiscard]] QVariant nameValue() const { return m_name ? QVariant(*m_name) : QVariant(); }

signals:
    void stateChanged();
    void nameChanged();

private:
    QCoro::Task<void> loop(quint64 generation);
    // Starts `work` on the worker; the caller awaits the future and then takes its result
    // (plain futures: values handed through coroutine returns lost their copies here).
    template <typename T, typename Work>
    QFuture<T> offMain(Work work);
    void setState(const State& state);
    void setName(const std::optional<QString>& name);
    void logReturn(double ms);

    Parts m_parts;
    QThreadPool m_pool;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_generation = 0;
    bool m_running = false;

    State m_state;
    std::optional<QString> m_name;
    std::optional<QString> m_address;
    SteadyTime m_lastReply = kDistantPast;
    WallTime m_lastReplyWall{};
    bool m_lostLogged = false;
    SteadyTime m_lastSearch = kDistantPast;
    bool m_awake = true;
    std::uint16_t m_sequence = 0;
};

}  // namespace tolveramin
