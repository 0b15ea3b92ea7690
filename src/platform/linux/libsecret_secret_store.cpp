#include "platform/linux/libsecret_secret_store.h"

#include "core/diagnostics.h"

// GLib's headers use "signals" as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tolveramin {

namespace {

// Matched by attributes only, so items written by other tools with the same attributes
// are found as well.
const SecretSchema* schema()
{
    static const SecretSchema kSchema = {
        "app.tolveramin.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

// One secret-store call on a thread of its own, so that the caller waits at most the
// time limit. libsecret's own cancellation does not reach every step (D-Bus proxies are set
// up with the bus's 25 s time-out per message, several in a row), and a keyring that
// shows an unlock prompt, or a bus that never answers, would otherwise hold the caller
// for minutes. A call that overruns is cancelled and left to end by itself; it owns
// everything it touches.
template <typename R>
struct Call {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    R value{};
    GError* error = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ~Call()
    {
        if (error) g_error_free(error);
        g_object_unref(cancellable);
    }
};

struct Outcome {
    bool timedOut = false;
    GError* error = nullptr;  // owned by the caller when set
};

template <typename R>
Outcome runBounded(std::chrono::milliseconds timeout, const std::atomic<bool>& stopped,
                   std::function<R(GCancellable*, GError**)> body, R& value)
{
    auto call = std::make_shared<Call<R>>();
    std::thread([call, body = std::move(body)] {
        GError* error = nullptr;
        R result = body(call->cancellable, &error);
        std::lock_guard lock(call->lock);
        call->value = std::move(result);
        call->error = error;
        call->done = true;
        call->finished.notify_all();
    }).detach();

    std::unique_lock lock(call->lock);
    // Waits in short steps so that stopWaiting() is seen soon.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!call->done && !stopped.load() && std::chrono::steady_clock::now() < end)
        call->finished.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                          std::chrono::milliseconds(50), end - std::chrono::steady_clock::now()));
    if (!call->done) {
        g_cancellable_cancel(call->cancellable);
        return Outcome{true, nullptr};
    }
    value = std::move(call->value);
    Outcome outcome;
    outcome.error = std::exchange(call->error, nullptr);
    return outcome;
}

Failure failureOf(const char* step, const QString& service, const QString& account,
                  const Outcome& outcome)
{
    GError* error = outcome.error;
    const QString detail = outcome.timedOut ? QStringLiteral("no answer in time")
                           : error         ? QString::fromUtf8(error->message)
                                           : QStringLiteral("no error text");
    const QString logText = QStringLiteral("secrets: %1 %2/%3: %4")
                                .arg(QLatin1String(step), Diagnostics::escaped(service),
                                     Diagnostics::escaped(account), Diagnostics::escaped(detail));
    FailureKind kind = FailureKind::NoSecretStore;
    QString userText = QStringLiteral(
        "Хранилище паролей (Secret Service) недоступно: запустите GNOME Keyring или KWallet.");
    if (outcome.timedOut) {
        kind = FailureKind::TimedOut;
        userText = QStringLiteral("Хранилище паролей не ответило вовремя.");
    } else if (error && error->domain != G_DBUS_ERROR && error->domain != G_IO_ERROR) {
        kind = FailureKind::Io;
        userText = QStringLiteral("Хранилище паролей отказало в доступе к ключу.");
    }
    if (error) g_error_free(error);
    return Failure{kind, userText, logText};
}

}  // namespace

LibsecretSecretStore::LibsecretSecretStore(std::chrono::milliseconds timeout) : m_timeout(timeout)
{
}

void LibsecretSecretStore::stopWaiting()
{
    m_stopped->store(true);
}

Result<std::optional<QByteArray>> LibsecretSecretStore::lookup(const QString& service,
                                                               const QString& account)
{
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    std::optional<QByteArray> found;
    const Outcome outcome = runBounded<std::optional<QByteArray>>(
        m_timeout, *m_stopped,
        [s, a](GCancellable* cancellable, GError** error) -> std::optional<QByteArray> {
            SecretValue* value = secret_password_lookup_binary_sync(
                schema(), cancellable, error, "service", s.constData(), "account",
                a.constData(), nullptr);
            if (!value) return std::nullopt;
            gsize length = 0;
            const gchar* data = secret_value_get(value, &length);
            QByteArray bytes(data, qsizetype(length));
            secret_value_unref(value);
            return bytes;
        },
        found);
    if (outcome.timedOut || outcome.error) return failureOf("lookup", service, account, outcome);
    return found;
}

Result<void> LibsecretSecretStore::store(const QString& service, const QString& account,
                                         const QString& label, const QByteArray& secret)
{
    const QByteArray s = service.toUtf8(), a = account.toUtf8(), l = label.toUtf8();
    bool stored = false;
    const Outcome outcome = runBounded<bool>(
        m_timeout, *m_stopped,
        [s, a, l, secret](GCancellable* cancellable, GError** error) -> bool {
            SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
            // The service replaces an item with the same attributes in the same call, so the
            // old data stay when the new ones cannot be written.
            const gboolean ok = secret_password_store_binary_sync(
                schema(), SECRET_COLLECTION_DEFAULT, l.constData(), value, cancellable, error,
                "service", s.constData(), "account", a.constData(), nullptr);
            secret_value_unref(value);
            return ok;
        },
        stored);
    if (outcome.timedOut || outcome.error || !stored)
        return failureOf("store", service, account, outcome);
    return {};
}

Result<void> LibsecretSecretStore::remove(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    bool removed = false;
    // FALSE without an error: there was no such item, which is no failure.
    const Outcome outcome = runBounded<bool>(
        m_timeout, *m_stopped,
        [s, a](GCancellable* cancellable, GError** error) -> bool {
            return secret_password_clear_sync(schema(), cancellable, error, "service",
                                              s.constData(), "account", a.constData(), nullptr);
        },
        removed);
    if (outcome.timedOut || outcome.error) return failureOf("remove", service, account, outcome);
    return {};
}

}  // namespace tolveramin
