/*
 * Picks the one row the window shows by looking at an account store, and passes on the
 * account-switch question of a sign-in object. Both objects come in as plain QObject pointers, are
 * cast to their real types and held weakly. The store's change signals lead to update(), which
 * works the row out afresh from the store's state.
 */
#include "ui/account/account_gate_model.h"

#include "account/account_sign_in.h"
#include "account/account_store.h"
#include "core/diagnostics.h"

namespace tolveramin {

using namespace Qt::StringLiterals;

AccountGateModel::AccountGateModel(QObject* parent) : QObject(parent) {}

QObject* AccountGateModel::account() const { return m_account; }
QObject* AccountGateModel::signIn() const { return m_signIn; }

void AccountGateModel::setAccount(QObject* account)
{
    // A null or an object of another type casts to null, which update() turns into the Content
    // row.
    auto* store = qobject_cast<AccountStore*>(account);
    if (store == m_account) return;
    if (m_account) disconnect(m_account, nullptr, this, nullptr);
    m_account = store;
    if (m_account) {
        connect(m_account, &AccountStore::phaseChanged, this, &AccountGateModel::update);
        connect(m_account, &AccountStore::needsNewPasswordChanged, this, &AccountGateModel::update);
    }
    emit accountChanged();
    update();
}

void AccountGateModel::setSignIn(QObject* signIn)
{
    auto* flows = qobject_cast<AccountSignIn*>(signIn);
    if (flows == m_signIn) return;
    if (m_signIn) disconnect(m_signIn, nullptr, this, nullptr);
    m_signIn = flows;
    if (m_signIn)
        connect(m_signIn, &AccountSignIn::switchEmailChanged, this, &AccountGateModel::switchQuestionChanged);
    emit accountChanged();
    // The question is read from the sign-in object, so a new object can change it without a signal
    // of its own.
    emit switchQuestionChanged();
}

void AccountGateModel::update()
{
    // The owed password is tested before the phase and so wins over it.
    Row row = Row::Content;
    if (m_account && m_account->available()) {
        if (m_account->needsNewPassword()) row = Row::NewPassword;
        else if (m_account->phase() == AccountStore::Phase::SignedOut) row = Row::SignIn;
        else if (m_account->phase() == AccountStore::Phase::Checking) row = Row::Spinner;
    }
    // The first call passes even when the row is Content, the initial value of m_row, because
    // m_settled is still false.
    if (row == m_row && m_settled) return;
    m_row = row;
    m_settled = true;
    // Indexed by the value of Row, so the order must match the enum: Row::SignIn is 2 and gives
    // "sign-in card".
    static const char* const names[] = {"content", "new password card", "sign-in card", "spinner"};
    Diagnostics::write(u"account gate: %1"_s.arg(QLatin1String(names[int(row)])));
    emit rowChanged();
}

QString AccountGateModel::switchQuestion() const
{
    if (!m_signIn || m_signIn->switchEmail().isEmpty()) return {};
    return AccountSignIn::switchQuestionText(m_signIn->switchEmail());
}

void AccountGateModel::shown()
{
    if (m_account) m_account->start();
}

void AccountGateModel::answerSwitch(bool accept)
{
    if (m_signIn) m_signIn->answerSwitch(accept);
}

}  // namespace tolveramin
