#pragma once

#include "account/account_session.h"
#include "textfix/pronunciation.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tolveramin {

class AccountClient;
class Sleeper;
class UserDefaults;

// Keeps the pronunciation list in step with the account's copy (one row per user in the table
// "user_dictionary"). After each re-sync it downloads the account's list and settles the two
// by the owner and unsent flags; every local change is uploaded kUploadDelaySeconds after the
// last one of a burst. The whole list is always sent.
//
// Unsent edits are never wiped: signing out keeps them aside under the user's id
// (kUnsentPrefix + id) and the same user's next sign-in takes them back as unsent edits.
//
// Main thread. Every wait goes through the Sleeper, so tests move time by hand.
class DictionarySync : public QObject {
    Q_OBJECT
public:
    static inline const QString kOwnerKey = QStringLiteral("pronunciation.owner");
    static inline const QString kUnsentPrefix = QStringLiteral("pronunciation.unsent.");
    static constexpr double kUploadDelaySeconds = 1.5;

    struct Parts {
        AccountClient* client = nullptr;
        Pronunciation* pronunciation = nullptr;
        UserDefaults* defaults = nullptr;
        Sleeper* sleeper = nullptr;
        std::function<std::optional<AccountSession>()> session;  // the current one
        std::function<QCoro::Task<AccountTokenState>()> freshToken;
    };
    explicit DictionarySync(Parts parts, QObject* parent = nullptr);

    // Installs the change hook, downloads the account's list and applies the rules.
    QCoro::Task<void> sync();
    // Sends the local list now (after a fresh token); true when the service took it.
    QCoro::Task<bool> upload();

    // Whether the local list holds changes the account does not have yet.
    [[nodiscard]] bool unsent() const;

    // For signing out: drops a pending upload, keeps unsent edits of `userID` aside, empties
    // the local list and forgets its owner. Returns the edits kept aside (empty when none).
    QList<Pronunciation::Entry> signOut(const QString& userID);
    // The edits kept aside for `userID` were sent: forget them.
    void forgetKeptAside(const QString& userID);

signals:
    // After every upload reply, for tests and views: whether the service took the list.
    void uploaded(bool ok);

private:
    void apply(const QList<Pronunciation::Entry>& entries);
    void scheduleUpload();
    void takeBackKeptAside(const QString& userID);
    [[nodiscard]] static QList<Pronunciation::Entry> merged(const QList<Pronunciation::Entry>& first,
                                                            const QList<Pronunciation::Entry>& second);

    Parts m_parts;
    quint64 m_uploadGeneration = 0;  // each change moves it; a wait that finds it moved gives way
};

}  // namespace tolveramin
