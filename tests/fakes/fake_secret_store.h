/*
 * Keeps secrets in a hash behind one mutex and makes lookup, store and remove follow the same
 * course: wait while held, log the call, check for the stop, check for the unavailable store, then
 * act. The test's own methods take the same mutex but skip the hold, so a test can steer and
 * inspect the store while another thread is blocked in a call. stopWaiting() ends the waits for
 * good, since nothing clears its flag.
 */
#pragma once

#include "platform/secret_store.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tolveramin {

// A secret store in memory that records its calls and fails on request: the whole store
// (as when no Secret Service runs) or the writes of single accounts. `hold()` makes every
// call wait until `release()`, so a test can show that a caller does not wait for the
// store; a held call gives up after ten seconds rather than hang a broken test.
class FakeSecretStore final : public SecretStore {
public:
    Result<std::optional<QByteArray>> lookup(const QString& service, const QString& account) override
    {
        std::unique_lock lock(m_lock);
        waitWhileHeld(lock);
        // Logged after the wait, so a held call does not show up in calls() until it goes on.
        m_calls << QStringLiteral("lookup %1").arg(account);
        // Checked before m_unavailable: once stopped, a call reports the time-out even if the
        // store is also unavailable.
        if (m_stopped) return gaveUp();
        if (m_unavailable) return unavailable();
        const auto it = m_items.constFind(itemKey(service, account));
        // A missing item is a success with an empty optional, which a caller can tell apart from a
        // failure to read.
        if (it == m_items.constEnd()) return std::optional<QByteArray>();
        return std::optional<QByteArray>(*it);
    }

    // Replaces an earlier secret under the same service and account. The label is not kept.
    Result<void> store(const QString& service, const QString& account, const QString& label,
                       const QByteArray& secret) override
    {
        std::unique_lock lock(m_lock);
        waitWhileHeld(lock);
        m_calls << QStringLiteral("store %1").arg(account);
        if (m_stopped) return gaveUp();
        if (m_unavailable) return unavailable();
        // The refusal goes by account alone, under every service, and leaves the stored value as
        // it was; lookups of that account still work.
        if (m_failingWrites.contains(account))
            return Failure{FailureKind::Io, QStringLiteral("Не удалось сохранить ключ."),
                           QStringLiteral("fake: write refused")};
        m_items.insert(itemKey(service, account), secret);
        return {};
    }

    Result<void> remove(const QString& service, const QString& account) override
    {
        std::unique_lock lock(m_lock);
        waitWhileHeld(lock);
        m_calls << QStringLiteral("remove %1").arg(account);
        if (m_stopped) return gaveUp();
        if (m_unavailable) return unavailable();
        if (m_failingWrites.contains(account))
            return Failure{FailureKind::Io, QStringLiteral("Не удалось удалить ключ."),
                           QStringLiteral("fake: delete refused")};
        // Removing an item that is not there does nothing and still counts as success.
        m_items.remove(itemKey(service, account));
        return {};
    }

    void stopWaiting() override
    {
        {
            // Set under the mutex, so a waiter can't check the condition, miss the change and then
            // sleep through the notification.
            std::lock_guard lock(m_lock);
            m_stopped = true;
        }
        m_released.notify_all();
    }

    // --- for the test -----------------------------------------------------------------
    [[nodiscard]] bool stoppedWaiting() const
    {
        std::lock_guard lock(m_lock);
        return m_stopped;
    }
    // Goes around the hold, the failures and the call log, so preparing a test leaves calls()
    // empty.
    void put(const QString& service, const QString& account, const QByteArray& secret)
    {
        std::lock_guard lock(m_lock);
        m_items.insert(itemKey(service, account), secret);
    }
    [[nodiscard]] std::optional<QByteArray> item(const QString& service, const QString& account) const
    {
        std::lock_guard lock(m_lock);
        const auto it = m_items.constFind(itemKey(service, account));
        if (it == m_items.constEnd()) return std::nullopt;
        return *it;
    }
    [[nodiscard]] int itemCount() const
    {
        std::lock_guard lock(m_lock);
        return int(m_items.size());
    }
    void setUnavailable(bool unavailable)
    {
        std::lock_guard lock(m_lock);
        m_unavailable = unavailable;
    }
    // Applies to store and remove alike, and lasts as long as this object.
    void failWritesOf(const QString& account)
    {
        std::lock_guard lock(m_lock);
        m_failingWrites.insert(account);
    }
    [[nodiscard]] QStringList calls() const
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    [[nodiscard]] int lookups(const QString& account) const
    {
        // calls() takes the mutex itself, so it must not be held here: std::mutex can't be locked
        // twice by one thread. Whole entries are compared, so "key" does not count "key2".
        return int(calls().count(QStringLiteral("lookup %1").arg(account)));
    }
    // Catches calls that get the mutex after this; one already past its wait finishes first.
    void hold()
    {
        std::lock_guard lock(m_lock);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_lock);
            m_held = false;
        }
        m_released.notify_all();
    }

private:
    static QString itemKey(const QString& service, const QString& account)
    {
        // The separator keeps pairs apart: "ab" with "c" and "a" with "bc" would both be "abc"
        // without it.
        return service + QLatin1Char('\n') + account;
    }
    static Failure gaveUp()
    {
        return Failure{FailureKind::TimedOut, QStringLiteral("Хранилище паролей не ответило вовремя."),
                       QStringLiteral("fake: stopped waiting")};
    }
    static Failure unavailable()
    {
        return Failure{FailureKind::NoSecretStore,
                       QStringLiteral("Хранилище паролей недоступно."),
                       QStringLiteral("fake: no secret service")};
    }
    // The caller must own the lock. It is given up during the wait, which lets release() and the
    // getters in, and is owned again on return. The outcome of the wait is not reported: after ten
    // seconds the call carries on with its checks as if released.
    void waitWhileHeld(std::unique_lock<std::mutex>& lock)
    {
        m_released.wait_for(lock, std::chrono::seconds(10), [this] { return !m_held || m_stopped; });
    }

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    QHash<QString, QByteArray> m_items;
    QSet<QString> m_failingWrites;
    QStringList m_calls;
    bool m_unavailable = false;
    bool m_held = false;
    bool m_stopped = false;
};

}  // namespace tolveramin
