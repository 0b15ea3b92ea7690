#pragma once

#include "core/result.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tolveramin {

class SecretStore;

// The user's own API keys for the cloud speech services: one secret-store item per
// account (service kService, account the provider's raw value, data the key as UTF-8),
// read at most once per run into an in-memory cache that one lock guards.
//
// The main thread never waits for the secret store: lookups and writes run in order on the
// store's own worker thread ("tolveramin.keys"), which holds no lock while it calls out,
// and their outcomes come back queued to the thread that owns this object.
//
// A key file "keys.json" in the data folder (an older way of keeping the keys) is dealt
// with once, before the first lookup or write: its keys are written into the secret store
// and the file is deleted only after every one of them was stored. When that fails, the
// file stays, its keys serve from memory, and `storage` says that keys lie in a plain file.
// Without a secret store, keys live in memory for the session and `storage` says so.
// Keys are never logged and never written to a file.
class ApiKeyStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(Storage storage READ storage NOTIFY storageChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY storageChanged)
public:
    // Where the keys are kept, as far as the user should know.
    enum class Storage {
        Checking,     // the first lookup has not finished yet
        Remembered,   // in the secret store
        SessionOnly,  // the secret store failed: the keys last until the program ends
        PlainFile,    // "keys.json" could not be moved: keys still lie in a plain file
    };
    Q_ENUM(Storage)

    static inline const QString kService = QStringLiteral("app.tolveramin.linux");

    // `keyFilePath` is the old key file ("keys.json" in the data folder for the program).
    ApiKeyStore(SecretStore& store, QString keyFilePath, QObject* parent = nullptr);
    // Gives the steps still queued kQuitWaitMs, so a key saved just before quitting reaches
    // the store; then tells the store to stop waiting, so the rest end at once.
    ~ApiKeyStore() override;
    static constexpr int kQuitWaitMs = 1000;

    // Looks up, on the worker, the accounts not known yet (after the key-file step), then
    // calls `done` on this object's thread. Returns at once.
    void load(const QStringList& accounts, std::function<void()> done = {});

    // The key known in memory: absent when the account has none or was not looked up yet.
    // Never touches the secret store; callable from any thread.
    [[nodiscard]] std::optional<QString> cachedKey(const QString& account) const;

    // Keeps the key in memory at once and writes it to the secret store on the worker; an
    // absent or empty key deletes the account's item. The item is replaced in one step, so
    // a failed write leaves the old key in the store. `done` gets the outcome on this
    // object's thread; a failure also sets `storage` to SessionOnly.
    void save(const QString& account, const std::optional<QString>& key,
              std::function<void(const Result<void>&)> done = {});

    // Blocks until every queued step has run or `timeoutMs` passed; true when idle.
    // For shutdown and tests; the main thread of the program does not call it.
    bool waitIdle(int timeoutMs);

    [[nodiscard]] Storage storage() const;
    // Russian, empty while the keys are remembered; views pass it through L10n::tr. While
    // the first lookup runs it says that the keys are loading.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] static QString keysLoadingText();

signals:
    void storageChanged();

private:
    void enqueue(std::function<void()> job);
    void runWorker();
    void moveKeyFileIfNeeded();  // worker
    void noteOutcome(const QString& account, const Result<void>& outcome);  // worker
    void publishStorage();       // worker: hands the new storage to the owning thread
    [[nodiscard]] Storage storageLocked() const;

    SecretStore& m_store;
    const QString m_keyFilePath;

    mutable std::mutex m_lock;  // guards everything below
    QHash<QString, QString> m_cache;  // account → key; an empty key: known to have none
    bool m_keyFileHandled = false;
    bool m_keyFileLeft = false;       // a key file that could not be moved stays in place
    bool m_lookupFailed = false;      // the secret store did not answer a lookup
    QSet<QString> m_notRemembered;    // accounts whose last write or delete failed
    bool m_checked = false;           // the first load has run
    Storage m_published = Storage::Checking;

    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::thread m_worker;
};

}  // namespace tolveramin
