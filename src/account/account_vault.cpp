/*
 * Runs secret-store calls one at a time on a worker thread and posts their outcomes back to this
 * object's thread. Reads and writes become jobs in a queue guarded by one mutex; the worker takes
 * them from the front and runs them without the lock. It signals when nothing is left, which
 * waitIdle() and through it the destructor depend on.
 */
#include "account/account_vault.h"

#include "platform/secret_store.h"

#include <QMetaObject>

#include <pthread.h>

namespace tolveramin {

AccountVault::AccountVault(SecretStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    m_worker = std::thread([this] {
        pthread_setname_np(pthread_self(), "account-vault");
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // A stop request does not cut the queue short: the loop returns only when no job is
            // left, so steps queued before destruction still run.
            if (m_jobs.empty()) return;
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The running job has already left the queue, so without this flag waitIdle() would
            // report idle in the middle of a write.
            m_busy = true;
            lock.unlock();
            job();
            lock.lock();
            m_busy = false;
            if (m_jobs.empty()) m_idle.notify_all();
        }
    });
}

AccountVault::~AccountVault()
{
    // The secret store is shared with the API keys: it is only told to stop waiting when it
    // has kept this vault's last step waiting past the limit.
    if (!waitIdle(kQuitWaitMs)) m_store.stopWaiting();
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void AccountVault::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

template <typename T>
void AccountVault::deliver(std::function<void(T)> done, T value)
{
    if (!done) return;
    // This runs on the worker. An outcome still queued when the vault is destroyed is dropped by
    // Qt along with its receiver.
    QMetaObject::invokeMethod(
        this, [done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); },
        Qt::QueuedConnection);
}

void AccountVault::read(std::function<void(Result<std::optional<QByteArray>>)> done)
{
    enqueue([this, done = std::move(done)]() mutable {
        deliver(std::move(done), m_store.lookup(kService, kAccount));
    });
}

void AccountVault::write(std::optional<QByteArray> data, std::function<void(Result<void>)> done)
{
    enqueue([this, data = std::move(data), done = std::move(done)]() mutable {
        Result<void> outcome = data ? m_store.store(kService, kAccount, QStringLiteral("TOLVERAMIN account"), *data)
                                    : m_store.remove(kService, kAccount);
        deliver(std::move(done), std::move(outcome));
    });
}

bool AccountVault::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_jobs.empty() && !m_busy; });
}

}  // namespace tolveramin
