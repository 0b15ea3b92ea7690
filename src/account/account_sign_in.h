#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolveramin {

class AccountClient;
class AccountStore;

// The operations behind the sign-in card: sign in, sign up with a login name, confirm an
// e-mailed code, send it again, ask for a password reset, set a new password; and the links of
// the service's e-mails ("tolveramin://auth#access_token=…"). Each card operation returns what
// the card shows next with an optional Russian message; the store's values change on the side.
//
// E-mail, password, login name and code are sent as given (the card trims and checks them).
//
// A link is only taken while nobody is signed in or while a password reset is owed: any page
// can open a "tolveramin://" address, so a link never replaces an account in use. Its tokens are
// tried on their own first; the session held here changes only once they name a complete user,
// and a link for another account than the one held waits for the user's answer (`switchEmail`).
// A link's error is shown as one of our own texts, never as the text the link carries.
// Main thread; nothing throws; nothing here logs tokens or addresses.
class AccountSignIn : public QObject {
    Q_OBJECT
    // The e-mail of the account a link would switch to, while the user is asked; else empty.
    Q_PROPERTY(QString switchEmail READ switchEmail NOTIFY switchEmailChanged)
public:
    enum class Next { Done, EnterCode, NewPassword };
    Q_ENUM(Next)
    struct Outcome {
        Next next = Next::Done;
        std::optional<QString> message;  // none: the step succeeded
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    AccountSignIn(AccountStore& store, AccountClient& client, QObject* parent = nullptr);

    QCoro::Task<Outcome> signIn(QString email, QString password);
    QCoro::Task<Outcome> signUp(QString email, QString username, QString password);
    // `recovery` false confirms a sign-up, true a password reset.
    QCoro::Task<Outcome> verify(QString email, QString code, bool recovery);
    QCoro::Task<std::optional<QString>> resendCode(QString email);
    QCoro::Task<std::optional<QString>> requestReset(QString email);
    QCoro::Task<std::optional<QString>> setNewPassword(QString password);
    // A link opened with the program's URL scheme.
    QCoro::Task<void> handle(QUrl url);
    // The same without waiting, for the window and the instance channel.
    Q_INVOKABLE void open(const QString& url);
    // Whether a link would be taken now.
    [[nodiscard]] bool takesLinks() const;

    [[nodiscard]] const QString& switchEmail() const { return m_switchEmail; }
    // The user's answer to switching accounts: true signs in with the waiting link.
    Q_INVOKABLE void answerSwitch(bool accept);
    [[nodiscard]] static QString switchQuestionText(const QString& email);

    [[nodiscard]] static QString takenLoginText(const QString& name);
    [[nodiscard]] static QString outdatedLinkText();
    [[nodiscard]] static QString failedLinkText();

signals:
    void switchEmailChanged();

private:
    // A link's session, checked with the service, that waits for the user's answer.
    struct Waiting {
        QJsonObject reply;
        bool recovery = false;
    };
    QCoro::Task<void> take(QJsonObject reply, bool recovery);
    void setSwitchEmail(const QString& email);

    AccountStore& m_store;
    AccountClient& m_client;
    std::optional<Waiting> m_waiting;
    QString m_switchEmail;
};

}  // namespace tolveramin
