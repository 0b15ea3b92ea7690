#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tolveramin {

class SecretStore;

// The account's one secret-store item (service kService, account kAccount): read and written in
// order on a worker thread of its own ("tolveramin.account-vault"), so the main thread never
// waits for the secret store. Outcomes come back queued to the thread that owns this object.
//
// A write replaces the item in one step (the secret store's own promise): a failed write keeps
// the old item and is reported, never written anywhere else.
class AccountVault : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("app.tolveramin.account");
    static inline const QString kAccount = QStringLiteral("session");

    explicit AccountVault(SecretStore& store, QObject* parent = nullptr);
    // Lets queued writes finish for up to kQuitWaitMs; past that tells the store to stop waiting.
    ~AccountVault() override;
    static constexpr int kQuitWaitMs = 1000;

    // The item's data (none when there is no item); a failure when the store did not answer.
    void read(std::function<void(Result<std::optional<QByteArray>>)> done);
    // Stores `data`, or removes the item when there is none.
    void write(std::optional<QByteArray> data, std::function<void(Result<void>)> done = {});

    // Blocks until every queued step has run or `timeoutMs` passed; for tests and shutdown.
    bool waitIdle(int timeoutMs);

private:
    void enqueue(std::function<void()> job);
    template <typename T> void deliver(std::function<void(T)> done, T value);

    SecretStore& m_store;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::thread m_worker;
};

}  // namespace tolveramin
