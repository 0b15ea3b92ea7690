#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

class AccountSignIn;
class AccountStore;

// The sign-in card's state and rules: six modes (sign in, create an account, the e-mailed
// code, ask for a reset, the reset code, a new password), the typed values, the checks made
// before the account is asked, and the moves from mode to mode by the account's answers.
// Reaching the signed-in state is not its business: the account publishes it and the gate
// follows. Texts come translated. Main thread.
class AuthCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QObject* signIn READ signIn WRITE setSignIn NOTIFY accountChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The card's own message, else the account's link error; green when `good`.
    Q_PROPERTY(QString shownMessage READ shownMessage NOTIFY messageChanged)
    Q_PROPERTY(bool good READ good NOTIFY messageChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY modeChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY modeChanged)
    // Which parts the mode shows.
    Q_PROPERTY(bool hasSegments READ hasSegments NOTIFY modeChanged)
    Q_PROPERTY(bool hasEmail READ hasEmail NOTIFY modeChanged)
    Q_PROPERTY(bool hasUsername READ hasUsername NOTIFY modeChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY modeChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY modeChanged)
    Q_PROPERTY(QString passwordTitle READ passwordTitle NOTIFY modeChanged)
    Q_PROPERTY(QString passwordPrompt READ passwordPrompt NOTIFY modeChanged)
    // The link row: "Забыли пароль?", "Отправить код ещё раз", "← Назад ко входу".
    Q_PROPERTY(bool hasForgotLink READ hasForgotLink NOTIFY modeChanged)
    Q_PROPERTY(bool hasResendLink READ hasResendLink NOTIFY modeChanged)
    Q_PROPERTY(bool hasBackLink READ hasBackLink NOTIFY modeChanged)
    Q_PROPERTY(QString sampleEmail READ sampleEmail CONSTANT)

public:
    enum class Mode { SignIn, SignUp, Code, Reset, ResetCode, NewPassword };
    Q_ENUM(Mode)
    static inline const QString kSampleEmail = QStringLiteral("name@example.com");

    explicit AuthCardModel(QObject* parent = nullptr);

    [[nodiscard]] QObject* account() const;
    void setAccount(QObject* account);
    [[nodiscard]] QObject* signIn() const;
    void setSignIn(QObject* signIn);
    // For tests and the program's own wiring.
    void setParts(AccountStore* account, AccountSignIn* signIn);

    [[nodiscard]] Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    [[nodiscard]] const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    [[nodiscard]] const QString& username() const { return m_username; }
    void setUsername(const QString& username);
    [[nodiscard]] const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    [[nodiscard]] const QString& code() const { return m_code; }
    void setCode(const QString& code);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] std::optional<QString> message() const { return m_message; }
    [[nodiscard]] QString shownMessage() const;
    [[nodiscard]] bool good() const;

    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString buttonTitle() const;
    [[nodiscard]] bool hasSegments() const { return m_mode == Mode::SignIn || m_mode == Mode::SignUp; }
    [[nodiscard]] bool hasEmail() const { return hasSegments() || m_mode == Mode::Reset; }
    [[nodiscard]] bool hasUsername() const { return m_mode == Mode::SignUp; }
    [[nodiscard]] bool hasPassword() const { return hasSegments() || m_mode == Mode::NewPassword; }
    [[nodiscard]] bool hasCode() const { return m_mode == Mode::Code || m_mode == Mode::ResetCode; }
    [[nodiscard]] QString passwordTitle() const;
    [[nodiscard]] QString passwordPrompt() const;
    [[nodiscard]] bool hasForgotLink() const { return m_mode == Mode::SignIn; }
    [[nodiscard]] bool hasResendLink() const { return m_mode == Mode::Code; }
    [[nodiscard]] bool hasBackLink() const { return m_mode == Mode::Code || m_mode == Mode::Reset || m_mode == Mode::ResetCode; }
    [[nodiscard]] QString sampleEmail() const { return kSampleEmail; }

    // The typed values as they are checked and sent.
    struct Input {
        QString email;     // spaces and tabs trimmed, lower-cased
        QString username;  // spaces and tabs trimmed
        QString digits;    // the ASCII digits of the code, in order
        QString password;  // as typed
    };
    [[nodiscard]] static Input normalised(const QString& email, const QString& username, const QString& code,
                                          const QString& password);
    // The first check of `mode` that `input` fails, as its message; none when all pass.
    [[nodiscard]] static std::optional<QString> check(Mode mode, const Input& input);

    // The main button (and Return): checks, asks the account, moves by its answer. Nothing
    // while busy.
    Q_INVOKABLE void submit();
    QCoro::Task<void> submitNow();
    // "Отправить код ещё раз".
    Q_INVOKABLE void resend();
    QCoro::Task<void> resendNow();
    // A link of the row: clears the message and the code, then the mode.
    Q_INVOKABLE void switchTo(tolveramin::AuthCardModel::Mode mode);

signals:
    void accountChanged();
    void modeChanged();
    void emailChanged();
    void usernameChanged();
    void passwordChanged();
    void codeChanged();
    void busyChanged();
    void messageChanged();

private:
    void setMessage(std::optional<QString> message, bool good = false);
    void setBusy(bool busy);

    QPointer<AccountStore> m_account;
    QPointer<AccountSignIn> m_signIn;
    Mode m_mode = Mode::SignIn;
    QString m_email;
    QString m_username;
    QString m_password;
    QString m_code;
    std::optional<QString> m_message;
    bool m_good = false;
    bool m_busy = false;
    int m_running = 0;  // requests under way
};

}  // namespace tolveramin
