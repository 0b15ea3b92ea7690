#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class AccountStore;

// The account's entry of the header's menu: the account's name over "sign out" and "delete
// the account", or, without an account service, a line saying sign-in is not set up. The
// deletion's failure comes back as `problem`. Texts come translated. Main thread.
class AccountMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* account READ account WRITE setAccount NOTIFY accountChanged)
    // The entry is shown: no account service, or a user signed in (or being checked).
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool notSetUp READ notSetUp NOTIFY changed)
    // The login name, else the e-mail, as the service has them; or the not-set-up line.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString signOutWarning READ signOutWarning CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion CONSTANT)
    Q_PROPERTY(QString deleteDetail READ deleteDetail CONSTANT)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    explicit AccountMenuModel(QObject* parent = nullptr);

    [[nodiscard]] QObject* account() const;
    void setAccount(QObject* account);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] bool notSetUp() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString signOutWarning() const;
    [[nodiscard]] QString deleteQuestion() const;
    [[nodiscard]] QString deleteDetail() const;
    [[nodiscard]] const QString& problem() const { return m_problem; }

    // Whether signing out should warn first: pronunciation edits not sent yet.
    Q_INVOKABLE bool signOutNeedsWarning() const;
    Q_INVOKABLE void signOut();
    // After the user confirmed: deletes the account at the service.
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void clearProblem();

signals:
    void accountChanged();
    void changed();
    void problemChanged();

private:
    void setProblem(const QString& problem);

    QPointer<AccountStore> m_account;
    QString m_problem;
};

}  // namespace tolveramin
