/*
 * Keeps API keys in a memory cache backed by the secret store, with all store calls made on one
 * worker thread. load() and save() queue jobs; before the first job the worker moves the keys of
 * an old key file into the store. cachedKey() answers from the cache alone, so it does not wait
 * for the store. m_lock guards the queue, the cache and the state flags, and is released around
 * store calls. Results return to the object's thread as queued calls: publishStorage() updates the
 * published state there, and the done callbacks follow it.
 */
#include "speech/api_key_store.h"

#include "core/atomic_file.h"
#include "core/diagnostics.h"
#include "core/file_notices.h"
#include "platform/secret_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QStringDecoder>

#include <chrono>

#include <pthread.h>

namespace tolveramin {

namespace {

// Entries of the key file whose name starts with this are not accounts; the move skips them.
const QString kMarkerPrefix = QStringLiteral("_migrated.");

QString itemLabel(const QString& account)
{
    return QStringLiteral("TOLVERAMIN API key: %1").arg(account);
}

// The item's bytes as a key: only non-empty valid UTF-8 text counts.
std::optional<QString> keyFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // Decoding happens when the result is converted to QString above, so hasError() means
    // something only from here on.
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}

// Only the account and the store's own error text reach the log, never a key.
void logFailure(const char* step, const QString& account, const Failure& failure)
{
    Diagnostics::write(QStringLiteral("keys: %1 %2 failed: %3")
                           .arg(QLatin1String(step), Diagnostics::escaped(account),
                                failure.logText));
}

}  // namespace

ApiKeyStore::ApiKeyStore(SecretStore& store, QString keyFilePath, QObject* parent)
    : QObject(parent), m_store(store), m_keyFilePath(std::move(keyFilePath))
{
    // Started in the constructor body, when every member the worker uses has been constructed.
    m_worker = std::thread([this] {
        // Linux limits thread names to 15 bytes plus the terminator, and this name uses all 15; a
        // longer one would be refused.
        pthread_setname_np(pthread_self(), "tolveramin.keys");
        runWorker();
    });
}

ApiKeyStore::~ApiKeyStore()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    // A key saved just before quitting gets a moment to reach the store; a store that does
    // not answer is then given up on, so quitting never waits for it.
    if (!waitIdle(kQuitWaitMs)) {
        Diagnostics::write(QStringLiteral("keys: the secret store did not answer in time at quit; not waiting for it"));
        m_store.stopWaiting();
    }
    // The worker leaves only when the queue is empty, so jobs still waiting run first. Joining
    // here keeps them from using a destroyed object; callbacks they have posted to this object are
    // discarded by Qt with it.
    m_worker.join();
}

// Jobs run one at a time in the order queued, so of two saves for one account the later one
// reaches the store last.
void ApiKeyStore::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void ApiKeyStore::runWorker()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // stopping, and every queued step has run
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set in the same locked section as the pop; otherwise waitIdle() could see an empty queue
        // while a job is still in hand.
        m_busy = true;
        // The job takes m_lock itself and may block in the store, so it must run unlocked.
        lock.unlock();
        // Comes before the job so that the first load() already finds the file's keys in the
        // cache, and a save() is written after the file's older key.
        moveKeyFileIfNeeded();
        job();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty()) m_idle.notify_all();
    }
}

// False when the time runs out first. Called from a job it could only time out, since m_busy stays
// set until that job returns.
bool ApiKeyStore::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_jobs.empty() && !m_busy; });
}

void ApiKeyStore::moveKeyFileIfNeeded()
{
    {
        std::lock_guard lock(m_lock);
        if (m_keyFileHandled) return;
        // Set before the attempt, so the move is tried once per run whatever its outcome.
        m_keyFileHandled = true;
    }
    QFile file(m_keyFilePath);
    if (!file.exists()) return;

    // A key file past the cap is no key file of ours (it would be read whole): it is moved
    // aside for the user, as a damaged settings file is, and its keys are not used.
    if (const qint64 size = file.size(); size > AtomicFile::kReadCapBytes) {
        const std::optional<QString> aside = AtomicFile::moveAside(m_keyFilePath, QDateTime::currentDateTimeUtc());
        if (aside) {
            Diagnostics::write(QStringLiteral("keys: keys.json of %1 bytes is past the cap; moved to %2")
                                   .arg(size).arg(Diagnostics::escaped(*aside)));
            FileNotices::shared().post(QStringLiteral("Файл ключей keys.json слишком велик: он отложен как «%1», ключи из него не используются.")
                                           .arg(QFileInfo(*aside).fileName()));
            return;
        }
        // Falls through: the size test below then treats the file as unreadable, which posts the
        // notice and sets m_keyFileLeft.
        Diagnostics::write(QStringLiteral("keys: keys.json is past the cap and cannot be moved aside"));
    }

    QJsonObject entries;
    bool readable = file.size() <= AtomicFile::kReadCapBytes && file.open(QIODevice::ReadOnly);
    if (readable) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        readable = error.error == QJsonParseError::NoError && doc.isObject();
        if (readable) {
            entries = doc.object();
            // One value that is not a string rejects the whole file, and this is settled before
            // anything is stored, so a damaged file is not moved in part.
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
                if (!it.value().isString()) readable = false;
        }
    }
    if (!readable) {
        // Left where it is for the user; its keys are not used.
        Diagnostics::write(QStringLiteral("keys: keys.json cannot be read; left in place"));
        FileNotices::shared().post(QStringLiteral(
            "Файл ключей keys.json повреждён или не читается: он оставлен на месте, ключи из него не используются."));
        std::lock_guard lock(m_lock);
        m_keyFileLeft = true;
        return;
    }

    bool allStored = true;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QString account = it.key();
        if (account.startsWith(kMarkerPrefix)) continue;
        const QString key = it.value().toString();
        // An empty value stands for a removed key, so it deletes the account's item instead of
        // storing an empty one.
        const Result<void> outcome =
            key.isEmpty() ? m_store.remove(kService, account)
                          : m_store.store(kService, account, itemLabel(account), key.toUtf8());
        // A failure does not end the loop: the remaining entries are still moved, and the file is
        // kept because allStored is now false.
        if (!outcome.ok()) {
            allStored = false;
            logFailure(key.isEmpty() ? "moving the removal of" : "moving", account,
                       outcome.failure());
        }
        // The key is cached even if the store refused it, so it works for this run.
        std::lock_guard lock(m_lock);
        // A key the user saved meanwhile is newer than the file's.
        if (!m_cache.contains(account)) m_cache.insert(account, key);
    }

    // The file is deleted only after every entry has reached the store, so a failed move loses no
    // key. A file that cannot be deleted counts as left, although its keys were stored.
    if (allStored && !file.remove()) {
        Diagnostics::write(QStringLiteral("keys: keys.json moved but cannot be deleted: %1")
                               .arg(file.errorString()));
        allStored = false;
    }
    if (allStored) Diagnostics::write(QStringLiteral("keys: keys.json moved into the secret store"));
    std::lock_guard lock(m_lock);
    // Not published here; the load() or save() job that runs next does that.
    m_keyFileLeft = !allStored;
}

// Fills the cache for the given accounts, then runs done on this object's thread, also when
// lookups failed.
void ApiKeyStore::load(const QStringList& accounts, std::function<void()> done)
{
    enqueue([this, accounts, done = std::move(done)] {
        bool failed = false;
        for (const QString& account : accounts) {
            {
                std::lock_guard lock(m_lock);
                if (m_cache.contains(account)) continue;  // read at most once per run
            }
            const Result<std::optional<QByteArray>> found = m_store.lookup(kService, account);
            std::optional<QString> key;
            if (found.ok()) {
                // An account without an item is a normal answer, not a failure; bytes that are not
                // valid text are treated the same way.
                if (found.value()) key = keyFromBytes(*found.value());
            } else {
                failed = true;
                logFailure("looking up", account, found.failure());
            }
            std::lock_guard lock(m_lock);
            // Tested again because save() may have cached a newer key during the lookup. A missing
            // or failed key is cached as an empty string, so later loads do not ask for it again.
            if (!m_cache.contains(account)) m_cache.insert(account, key.value_or(QString()));
        }
        {
            std::lock_guard lock(m_lock);
            m_checked = true;
            if (failed) m_lookupFailed = true;
        }
        publishStorage();
        // Queued after publishStorage()'s call to the same object, so storage() is already up to
        // date when done runs.
        if (done) QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
    });
}

// An account cached as empty and one not loaded yet both give nullopt.
std::optional<QString> ApiKeyStore::cachedKey(const QString& account) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_cache.constFind(account);
    if (it == m_cache.constEnd() || it->isEmpty()) return std::nullopt;
    return *it;
}

void ApiKeyStore::save(const QString& account, const std::optional<QString>& key,
                       std::function<void(const Result<void>&)> done)
{
    const QString text = key.value_or(QString());
    {
        std::lock_guard lock(m_lock);
        // Cached on the caller's thread before the job is queued, so cachedKey() returns the new
        // key at once, even if storing it later fails. No key and an empty key both mean removal.
        m_cache.insert(account, text);
    }
    enqueue([this, account, text, done = std::move(done)] {
        const Result<void> outcome =
            text.isEmpty() ? m_store.remove(kService, account)
                           : m_store.store(kService, account, itemLabel(account), text.toUtf8());
        if (!outcome.ok()) logFailure(text.isEmpty() ? "removing" : "storing", account,
                                      outcome.failure());
        // Recorded before publishing, so that the published state includes this outcome.
        noteOutcome(account, outcome);
        publishStorage();
        if (done) QMetaObject::invokeMethod(this, [done, outcome] { done(outcome); },
                                            Qt::QueuedConnection);
    });
}

// m_notRemembered holds the accounts whose last store or removal failed. A success takes out only
// its own account but clears m_lookupFailed for all.
void ApiKeyStore::noteOutcome(const QString& account, const Result<void>& outcome)
{
    std::lock_guard lock(m_lock);
    if (outcome.ok()) {
        m_notRemembered.remove(account);
        m_lookupFailed = false;  // the store answers again
    } else {
        m_notRemembered.insert(account);
    }
}

// The caller holds m_lock. The order is a ranking: a key file left behind hides failed saves and
// lookups, and those hide whether a load has finished. A successful save before any load still
// gives Checking.
ApiKeyStore::Storage ApiKeyStore::storageLocked() const
{
    if (m_keyFileLeft) return Storage::PlainFile;
    if (m_lookupFailed || !m_notRemembered.isEmpty()) return Storage::SessionOnly;
    return m_checked ? Storage::Remembered : Storage::Checking;
}

void ApiKeyStore::publishStorage()
{
    // The state is computed when the call runs, not when it is queued: after two quick changes the
    // first call may publish the final state, and the second then finds nothing changed and stays
    // silent.
    QMetaObject::invokeMethod(this, [this] {
        bool changed = false;
        {
            std::lock_guard lock(m_lock);
            const Storage now = storageLocked();
            changed = now != m_published;
            m_published = now;
        }
        // Emitted outside the lock, because a directly connected slot may call storage() or
        // statusText(), which take it.
        if (changed) emit storageChanged();
    }, Qt::QueuedConnection);
}

// Returns the state last announced, which may lag behind the flags until the queued call has run.
ApiKeyStore::Storage ApiKeyStore::storage() const
{
    std::lock_guard lock(m_lock);
    return m_published;
}

QString ApiKeyStore::keysLoadingText()
{
    return QStringLiteral("Ключи API загружаются из хранилища паролей…");
}

QString ApiKeyStore::statusText() const
{
    bool sessionOnly = false;
    Storage storage = Storage::Checking;
    {
        std::lock_guard lock(m_lock);
        storage = m_published;
        // Read from the flags themselves, since a published PlainFile hides failed saves and
        // lookups; the text for that case then names both problems.
        sessionOnly = m_lookupFailed || !m_notRemembered.isEmpty();
    }
    const QString plainFile = QStringLiteral(
        "Ключи API лежат в обычном файле keys.json: перенести их в хранилище паролей не удалось.");
    const QString notRemembered = QStringLiteral(
        "Хранилище паролей недоступно: ключи API действуют до выхода из программы и не будут "
        "запомнены.");
    switch (storage) {
    case Storage::Checking: return keysLoadingText();
    case Storage::Remembered: return QString();
    case Storage::SessionOnly: return notRemembered;
    case Storage::PlainFile: return sessionOnly ? plainFile + QLatin1Char(' ') + notRemembered
                                                : plainFile;
    }
    return QString();
}

}  // namespace tolveramin
