#pragma once

#include "account/account_session.h"
#include "account/dictionary_sync.h"
#include "core/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace tolveramin {

class AccountClient;
class AccountVault;
class Clock;
class Pronunciation;
class Sleeper;
class UserDefaults;

// The one object that knows whether the user is signed in to the account service. It keeps the
// session in the secret store (AccountVault), publishes the account's state for the views,
// refreshes the access token before it runs out, re-syncs with the service at start and every
// kResyncSeconds, and keeps the pronunciation list in step (DictionarySync).
//
// Without a service address and client key (`available` false) the account does nothing: the
// program is used without one and no view asks anyone to sign in.
//
// Main thread; the asynchronous operations are coroutines on it. Tokens, passwords and e-mail
// addresses never reach the log.
class AccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool needsNewPassword READ needsNewPassword NOTIFY needsNewPasswordChanged)
    Q_PROPERTY(QString linkError READ linkError WRITE setLinkError NOTIFY linkErrorChanged)
    // Russian, empty unless the session could not be kept in the secret store.
    Q_PROPERTY(QString storageProblem READ storageProblem NOTIFY storageProblemChanged)
public:
    enum class Phase { Checking, SignedOut, SignedIn };
    Q_ENUM(Phase)

    static inline const QString kUsernameKey = QStringLiteral("accountUsername");
    // Set while a recovery link's session owes a new password, so a restart still asks for it.
    static inline const QString kNeedsNewPasswordKey = QStringLiteral("accountNeedsNewPassword");
    static constexpr double kResyncSeconds = 21600;
    static constexpr double kRefreshMarginSeconds = 60;
    static constexpr double kDefaultLifetimeSeconds = 3600;

    struct Parts {
        AccountClient* client = nullptr;
        AccountVault* vault = nullptr;
        Pronunciation* pronunciation = nullptr;
        UserDefaults* defaults = nullptr;
        const Clock* clock = nullptr;
        Sleeper* sleeper = nullptr;
    };
    explicit AccountStore(Parts parts, QObject* parent = nullptr);
    ~AccountStore() override;

    [[nodiscard]] bool available() const;
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const QString& username() const { return m_username; }
    [[nodiscard]] const QString& email() const { return m_email; }
    [[nodiscard]] bool offline() const { return m_offline; }
    [[nodiscard]] bool needsNewPassword() const { return m_needsNewPassword; }
    [[nodiscard]] const QString& linkError() const { return m_linkError; }
    [[nodiscard]] const QString& storageProblem() const { return m_storageProblem; }
    void setLinkError(const QString& message);
    void setNeedsNewPassword(bool needs);

    // Reads the stored session and settles the phase from it, then re-syncs now and every
    // kResyncSeconds. Only the first call in a run does anything; returns at once.
    void start();
    // Checks the session with the service, refreshes the username and syncs the dictionary.
    QCoro::Task<void> sync();
    // Ends the session here at once; unsent dictionary edits are sent first with the token in
    // hand when it is still fresh, else kept for this user's next sign-in; then the service is
    // told. The view warns before when `unsentEdits()` holds.
    Q_INVOKABLE void signOut();
    // Deletes the account at the service; none on success (then signed out), else the message.
    QCoro::Task<std::optional<QString>> deleteAccount();

    // Takes a token reply of the service as the session; false (nothing changed) when it lacks
    // the tokens, the user or the user's id.
    bool save(const QJsonObject& reply);
    void signOutLocally();
    // A usable access token: still valid for more than kRefreshMarginSeconds, or refreshed now.
    // One refresh at a time: callers that ask meanwhile get that refresh's answer.
    QCoro::Task<AccountTokenState> freshToken();
    // Marks the store started without reading the stored session (a link signed the user in).
    void markStarted() { m_started = true; }
    [[nodiscard]] bool started() const { return m_started; }

    [[nodiscard]] std::optional<AccountSession> session() const { return m_session; }
    // Now on the store's clock, in seconds since 1970.
    [[nodiscard]] double wallSeconds() const;
    [[nodiscard]] Q_INVOKABLE bool unsentEdits() const;
    [[nodiscard]] DictionarySync& dictionary() { return *m_dictionary; }

    [[nodiscard]] static QString signOutWarningText();
    [[nodiscard]] static QString deleteConfirmationText();
    [[nodiscard]] static QString deleteFailedText();

signals:
    void phaseChanged();
    void usernameChanged();
    void emailChanged();
    void offlineChanged();
    void needsNewPasswordChanged();
    void linkErrorChanged();
    void storageProblemChanged();
    // After every re-sync, for tests and the log.
    void synced();
    void refreshFinished(int state);  // internal: wakes the callers that joined a refresh

private:
    void setPhase(Phase phase);
    void setUsername(const QString& name);
    void setEmail(const QString& email);
    void setOffline(bool offline);
    void storeSession();
    void restore(Result<std::optional<QByteArray>> stored);
    QList<Pronunciation::Entry> endSessionHere();

    Parts m_parts;
    std::unique_ptr<DictionarySync> m_dictionary;
    std::optional<AccountSession> m_session;
    bool m_started = false;
    bool m_refreshing = false;
    Phase m_phase = Phase::Checking;
    QString m_username;
    QString m_email;
    bool m_offline = false;
    bool m_needsNewPassword = false;
    QString m_linkError;
    QString m_storageProblem;
};

}  // namespace tolveramin
