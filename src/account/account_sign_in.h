#pragma once

#include <QCoroTask>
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
// Main thread; nothing throws; nothing here logs.
class AccountSignIn : public QObject {
    Q_OBJECT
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

    [[nodiscard]] static QString takenLoginText(const QString& name);
    [[nodiscard]] static QString outdatedLinkText();
    [[nodiscard]] static QString failedLinkText();

private:
    AccountStore& m_store;
    AccountClient& m_client;
};

}  // namespace tolveramin
