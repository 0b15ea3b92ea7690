/*
 * Feeds the account entry of a menu from an account store and sends its sign-out and delete
 * actions back to it. The store's phase and name signals and the language signal all end in the
 * single signal changed(), on which the bindings read the texts again. Only deletion is awaited
 * here; the text of its failure goes through setProblem().
 */
#include "ui/account/account_menu_model.h"

#include "account/account_store.h"
#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QCoroTask>

namespace tolveramin {

using namespace Qt::StringLiterals;

AccountMenuModel::AccountMenuModel(QObject* parent) : QObject(parent)
{
    connect(&UILocale::shared(), &UILocale::languageChanged, this, &AccountMenuModel::changed);
}

QObject* AccountMenuModel::account() const { return m_account; }

void AccountMenuModel::setAccount(QObject* account)
{
    auto* store = qobject_cast<AccountStore*>(account);
    if (store == m_account) return;
    if (m_account) disconnect(m_account, nullptr, this, nullptr);
    m_account = store;
    if (m_account) {
        // The list compiles only while the three signals share one signature.
        for (auto signal : {&AccountStore::phaseChanged, &AccountStore::usernameChanged, &AccountStore::emailChanged})
            connect(m_account, signal, this, &AccountMenuModel::changed);
    }
    emit accountChanged();
    emit changed();
}

bool AccountMenuModel::notSetUp() const { return !m_account || !m_account->available(); }

bool AccountMenuModel::shown() const
{
    // notSetUp() covers the null store, so it has to come before the phase is read. title() relies
    // on the same order.
    return notSetUp() || m_account->phase() != AccountStore::Phase::SignedOut;
}

QString AccountMenuModel::title() const
{
    if (notSetUp()) return L10n::tr(u"Вход в аккаунт не настроен"_s);
    return m_account->username().isEmpty() ? m_account->email() : m_account->username();
}

QString AccountMenuModel::signOutWarning() const { return AccountStore::signOutWarningText(); }
QString AccountMenuModel::deleteQuestion() const { return L10n::tr(u"Удалить аккаунт?"_s); }
QString AccountMenuModel::deleteDetail() const { return AccountStore::deleteConfirmationText(); }

bool AccountMenuModel::signOutNeedsWarning() const { return m_account && m_account->unsentEdits(); }

void AccountMenuModel::signOut()
{
    if (m_account) m_account->signOut();
}

void AccountMenuModel::deleteAccount()
{
    if (!m_account) return;
    // The coroutine starts at once and nobody awaits it. Its pointers are parameters, not
    // captures, because the lambda object is gone after this statement while parameters live on in
    // the coroutine's frame.
    [](QPointer<AccountMenuModel> self, QPointer<AccountStore> store) -> QCoro::Task<void> {
        const std::optional<QString> problem = co_await store->deleteAccount();
        // The menu may have been destroyed during the wait, hence the test of self.
        if (self && problem) self->setProblem(*problem);
    }(QPointer(this), m_account);
}

void AccountMenuModel::clearProblem() { setProblem(QString()); }

void AccountMenuModel::setProblem(const QString& problem)
{
    // The same failure twice in a row signals once, unless clearProblem() came in between.
    if (problem == m_problem) return;
    m_problem = problem;
    emit problemChanged();
}

}  // namespace tolveramin
