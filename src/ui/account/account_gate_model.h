#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class AccountSignIn;
class AccountStore;

// What the main window shows in front of its content: the content only while the account
// reports a signed-in user who owes no new password; before that a spinner (the account not
// started yet) or the sign-in card. Without an account service (none configured) the content
// is shown at once: a card that can never succeed would lock the user out. It also carries the
// question of a link that would switch accounts. Main thread.
class AccountGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QObject* signIn READ signIn WRITE setSignIn NOTIFY accountChanged)
    Q_PROPERTY(Row row READ row NOTIFY rowChanged)
    // The question to ask while a link waits to switch accounts; else empty.
    Q_PROPERTY(QString switchQuestion READ switchQuestion NOTIFY switchQuestionChanged)

public:
    enum class Row { Content, NewPassword, SignIn, Spinner };
    Q_ENUM(Row)

    explicit AccountGateModel(QObject* parent = nullptr);

    [[nodiscard]] QObject* account() const;
    void setAccount(QObject* account);
    [[nodiscard]] QObject* signIn() const;
    void setSignIn(QObject* signIn);

    [[nodiscard]] Row row() const { return m_row; }
    [[nodiscard]] QString switchQuestion() const;

    // The gate came on screen: the account starts (only its first start does anything).
    Q_INVOKABLE void shown();
    Q_INVOKABLE void answerSwitch(bool accept);

signals:
    void accountChanged();
    void rowChanged();
    void switchQuestionChanged();

private:
    void update();

    QPointer<AccountStore> m_account;
    QPointer<AccountSignIn> m_signIn;
    Row m_row = Row::Content;
    bool m_settled = false;  // the first row is logged too
};

}  // namespace tolveramin
