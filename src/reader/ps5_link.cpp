/*
 * Follows a console on the network while the client runs and publishes its state and name through
 * signals. `start` launches a coroutine that repeats `cycle` until the generation changes or the
 * object dies. A cycle pings the known address, falls back to discovery when that fails or a new
 * search is due, then sets the state and sleeps. Network calls run on a one-thread pool, while
 * members are touched only between the awaits, after a check that the object still exists.
 */
#include "reader/ps5_link.h"

#include "core/diagnostics.h"
#include "platform/ps5_probe.h"
#include "reader/sleeper.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <cmath>

namespace tolveramin {

PS5Link::PS5Link(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // One thread keeps the network calls from overlapping.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("tolveramin.console-link"));
}

// The flag is cleared first, so a coroutine that resumes later leaves without touching members; it
// holds its own share of the flag, which outlives this object.
PS5Link::~PS5Link()
{
    *m_alive = false;
    // A network call in flight ends within its 1.3 s window.
    m_pool.waitForDone();
}

void PS5Link::start()
{
    if (m_running) return;
    m_running = true;
    loop(++m_generation);
}

void PS5Link::cancel()
{
    m_running = false;
    // The cycle under way still runs to its end; the loop sees the new number afterwards and
    // leaves.
    ++m_generation;
}

QString PS5Link::stateName() const
{
    switch (m_state.kind) {
    case Kind::Ok: return QStringLiteral("ok");
    case Kind::Lost: return QStringLiteral("lost");
    case Kind::Off: return QStringLiteral("off");
    case Kind::Searching: return QStringLiteral("searching");
    }
    return QStringLiteral("off");
}

QDateTime PS5Link::since() const
{
    if (m_state.kind != Kind::Lost) return {};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_state.since.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

void PS5Link::setState(const State& state)
{
    if (state == m_state) return;
    m_state = state;
    emit stateChanged();
}

void PS5Link::setName(const std::optional<QString>& name)
{
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

template <typename T, typename Work>
QFuture<T> PS5Link::offMain(Work work)
{
    // QPromise can only be moved, so the shared pointer lets the pool's job be copied and keeps
    // the promise alive until the result is in.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    m_pool.start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

void PS5Link::logReturn(double ms)
{
    // Call this before `m_lastReply` is renewed, or the time away would come out as zero. It logs
    // only after a loss was logged.
    if (!m_lostLogged) return;
    const double away = secondsBetween(m_lastReply, m_parts.clock->now());
    Diagnostics::write(QStringLiteral("ps5: back on network after %1s, %2 ms")
                           .arg(away, 0, 'f', 0)
                           .arg(ms, 0, 'f', 0));
    m_lostLogged = false;
}

QCoro::Task<void> PS5Link::loop(quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    // `*alive` has to be tested first, because reading `m_generation` after the object is gone
    // would be invalid.
    while (*alive && generation == m_generation) {
        co_await cycle();
        if (!*alive) co_return;
        // Never run on without handing the thread back, also with waits that end at once.
        co_await Sleeper::nextTurn();
    }
}

QCoro::Task<void> PS5Link::cycle()
{
    const std::shared_ptr<bool> alive = m_alive;
    Clock& clock = *m_parts.clock;
    Sleeper& sleeper = *m_parts.sleeper;
    PS5Probe* probe = m_parts.probe;

    if (!m_parts.clientRunning || !m_parts.clientRunning()) {
        setState(State{});
        // Without the address, the next cycle with a running client begins with discovery.
        m_address.reset();
        m_lostLogged = false;
        co_await sleeper.sleep(kIdleSeconds);
        co_return;
    }
    const std::uint16_t s = ++m_sequence;  // wraps from 65535 to 0

    // A ping alone does not refresh `m_awake`, the name or the address, so discovery runs again
    // after `kRediscoverSeconds` even if the pings succeed. A failed ping falls through to
    // discovery in the same cycle.
    if (m_address && secondsBetween(m_lastSearch, clock.now()) < kRediscoverSeconds) {
        const QString address = *m_address;
        QFuture<std::optional<double>> echo = offMain<std::optional<double>>([probe, address, s] {
            return probe->ping(address, s);
        });
        co_await echo;
        if (!*alive) co_return;
        const std::optional<double> m = echo.result();
        if (m) {
            logReturn(*m);
            m_lastReply = clock.now();
            m_lastReplyWall = clock.wallNow();
            setState(State{Kind::Ok, int(std::lround(*m)), m_awake, {}});
            if (*m > kSlowPingMs) Diagnostics::write(QStringLiteral("ps5: slow ping %1 ms").arg(*m, 0, 'f', 0));
            co_await sleeper.sleep(kCycleSeconds);
            co_return;
        }
    }

    m_lastSearch = clock.now();
    const std::optional<QString> target = m_address;
    QFuture<std::optional<PS5Probe::Reply>> discovery = offMain<std::optional<PS5Probe::Reply>>([probe, target] {
        return probe->probe(target);
    });
    co_await discovery;
    if (!*alive) co_return;
    const std::optional<PS5Probe::Reply> reply = discovery.result();

    if (reply) {
        m_awake = reply->awake;
        logReturn(reply->ms);
        if (!m_address)
            Diagnostics::write(QStringLiteral("ps5: found ") + Diagnostics::escaped(reply->name.value_or(QStringLiteral("?")))
                               + QStringLiteral(" at ") + reply->ip + QStringLiteral(", awake=")
                               + (reply->awake ? QStringLiteral("true") : QStringLiteral("false")));
        m_address = reply->ip;
        setName(reply->name);
        m_lastReply = clock.now();
        m_lastReplyWall = clock.wallNow();
        const QString address = reply->ip;
        QFuture<std::optional<double>> echoed = offMain<std::optional<double>>([probe, address, s] {
            return probe->ping(address, s);
        });
        co_await echoed;
        if (!*alive) co_return;
        // If the ping gets no answer, the discovery's own time stands in; the console did reply,
        // so the state is still ok.
        const double m = echoed.result().value_or(reply->ms);
        setState(State{Kind::Ok, int(std::lround(m)), m_awake, {}});
        co_await sleeper.sleep(kCycleSeconds);
        co_return;
    }

    if (m_address) {
        const double t = secondsBetween(m_lastReply, clock.now());
        // Until this limit the state stays as it was, so a short dropout is not shown. Once lost,
        // it keeps the wall time of the last reply.
        if (t > kLostSeconds) {
            if (m_state.kind != Kind::Lost) setState(State{Kind::Lost, 0, true, m_lastReplyWall});
            if (!m_lostLogged) {
                Diagnostics::write(QStringLiteral("ps5: no reply for %1s (console dropped off the network)")
                                       .arg(qint64(std::trunc(t))));
                m_lostLogged = true;
            }
        }
        // Later discoveries then run without a known address, so the console can be found at
        // another one.
        if (t > kForgetSeconds) m_address.reset();
        co_await sleeper.sleep(kCycleSeconds);
        co_return;
    }

    // After a loss the forgotten address leads here too, and the state stays lost until a reply
    // comes or the client stops.
    if (m_state.kind != Kind::Lost) setState(State{Kind::Searching});
    co_await sleeper.sleep(kCycleSeconds);
}

}  // namespace tolveramin
