/*
 * Holds the one account session and derives from it the phase, name, e-mail and offline state that
 * views watch. `start` reads the vault, `restore` settles the phase from what was found, and
 * `sync` then checks with the service: first the token through `freshToken`, then the profile,
 * then the dictionary. `save` and `endSessionHere` change the session and pass the result to
 * `storeSession`, so memory and vault follow each other. A sign-out or new sign-in can happen
 * during an await, so the coroutines look at the store and session again afterwards.
 */
#include "account/account_store.h"

#include "account/account_client.h"
#include "account/account_vault.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "features/l10n.h"
#include "reader/sleeper.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QPointer>

namespace tolveramin {

using namespace Qt::StringLiterals;

// The parts are plain pointers that the store does not delete, so they must outlive it.
AccountStore::AccountStore(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    DictionarySync::Parts sync;
    sync.client = parts.client;
    sync.pronunciation = parts.pronunciation;
    sync.defaults = parts.defaults;
    sync.sleeper = parts.sleeper;
    // The dictionary gets callbacks instead of copies, so it sees the session of the moment.
    // Capturing `this` works because the store owns the dictionary.
    sync.session = [this] { return m_session; };
    sync.freshToken = [this] { return freshToken(); };
    m_dictionary = std::make_unique<DictionarySync>(std::move(sync));
}

AccountStore::~AccountStore() = default;

bool AccountStore::available() const
{
    return m_parts.client->configured();
}

double AccountStore::wallSeconds() const
{
    using namespace std::chrono;
    // Seconds with their fraction, in the same unit as a session's `expires`, so the two compare
    // directly.
    return duration_cast<duration<double>>(m_parts.clock->wallNow().time_since_epoch()).count();
}

void AccountStore::setPhase(Phase phase)
{
    // An unchanged value stays silent, so repeated syncs do not wake the views. The member is set
    // before the signal, so listeners read the new value; the setters below work the same way.
    if (m_phase == phase) return;
    m_phase = phase;
    emit phaseChanged();
}

void AccountStore::setUsername(const QString& name)
{
    if (m_username == name) return;
    m_username = name;
    emit usernameChanged();
}

void AccountStore::setEmail(const QString& email)
{
    if (m_email == email) return;
    m_email = email;
    emit emailChanged();
}

void AccountStore::setOffline(bool offline)
{
    if (m_offline == offline) return;
    m_offline = offline;
    emit offlineChanged();
}

void AccountStore::setLinkError(const QString& message)
{
    if (m_linkError == message) return;
    m_linkError = message;
    emit linkErrorChanged();
}

void AccountStore::setNeedsNewPassword(bool needs)
{
    // Written before the comparison on purpose: the stored flag can be set from an earlier run
    // while the member still has its initial false, and clearing must remove the key even then.
    if (needs) m_parts.defaults->setBool(kNeedsNewPasswordKey, true);
    else m_parts.defaults->remove(kNeedsNewPasswordKey);
    if (m_needsNewPassword == needs) return;
    m_needsNewPassword = needs;
    emit needsNewPasswordChanged();
}

bool AccountStore::unsentEdits() const
{
    return m_session && m_dictionary->unsent();
}

// ---- the session ---------------------------------------------------------------------------

bool AccountStore::save(const QJsonObject& reply)
{
    const QJsonValue access = reply.value(u"access_token"_s);
    const QJsonValue refresh = reply.value(u"refresh_token"_s);
    const QJsonValue user = reply.value(u"user"_s);
    // The checks come before the first change, so a refused reply leaves the current session
    // whole.
    if (!access.isString() || !refresh.isString() || !user.isObject()) return false;
    const QJsonValue id = user.toObject().value(u"id"_s);
    if (!id.isString()) return false;

    // `expires_at` wins over `expires_in`, and both must be JSON numbers. With the clock at 1000,
    // `expires_in` 600 gives 1600 and neither field gives 4600.
    double expires = wallSeconds() + kDefaultLifetimeSeconds;
    if (reply.value(u"expires_at"_s).isDouble()) expires = reply.value(u"expires_at"_s).toDouble();
    else if (reply.value(u"expires_in"_s).isDouble()) expires = wallSeconds() + reply.value(u"expires_in"_s).toDouble();
    const QJsonValue email = user.toObject().value(u"email"_s);

    // A reply without an e-mail keeps the one already shown. The phase is not touched here;
    // callers run `sync` to publish it.
    m_session = AccountSession{access.toString(), refresh.toString(), expires, id.toString(),
                               email.isString() ? email.toString() : m_email};
    setEmail(m_session->email);
    // The write reports later, so `save` returns true even if the vault then fails: the session
    // works for this run and `storageProblem` tells the user.
    storeSession();
    return true;
}

void AccountStore::storeSession()
{
    QPointer self(this);
    const auto report = [self](Result<void> outcome) {
        // The vault may answer after the store is gone.
        if (!self) return;
        // Stays empty on success, which also clears the message of an earlier failure.
        QString problem;
        if (!outcome.ok()) {
            Diagnostics::write(u"account: the session could not be kept in the secret store: "_s + outcome.failure().logText);
            problem = L10n::tr(u"Не удалось сохранить вход в хранилище паролей: после перезапуска войдите снова."_s);
        }
        if (self->m_storageProblem != problem) {
            self->m_storageProblem = problem;
            emit self->storageProblemChanged();
        }
    };
    // Without a session an empty optional is written in its place.
    m_parts.vault->write(m_session ? std::optional(m_session->toJson()) : std::nullopt, report);
}

QList<Pronunciation::Entry> AccountStore::endSessionHere()
{
    // The id is copied and the dictionary told before the reset, while the session can still be
    // read. The returned entries are what `signOut` may upload.
    const QString userID = m_session ? m_session->userID : QString();
    const QList<Pronunciation::Entry> kept = m_dictionary->signOut(userID);
    const bool had = m_session.has_value();
    m_session.reset();
    setUsername(QString());
    setEmail(QString());
    m_parts.defaults->remove(kUsernameKey);
    // Nothing to remove when this run never held a session (and the secret store may be slow).
    if (had || m_phase != Phase::SignedOut) storeSession();
    // Comes last: the test above needs the old phase, and listeners of `phaseChanged` find
    // session, name and e-mail already cleared.
    setPhase(Phase::SignedOut);
    return kept;
}

void AccountStore::signOutLocally()
{
    endSessionHere();
}

// ---- the token -----------------------------------------------------------------------------

QCoro::Task<AccountTokenState> AccountStore::freshToken()
{
    if (!m_session) co_return AccountTokenState::Rejected;
    // With `expires` at 4600 and the margin of 60, the token counts as fresh up to 4540; from then
    // on it is refreshed.
    if (wallSeconds() < m_session->expires - kRefreshMarginSeconds) co_return AccountTokenState::Fresh;
    QPointer self(this);
    if (m_refreshing) {
        // Joins the running refresh instead of sending the same refresh token twice; the signal
        // carries the state as an int.
        const int joined = co_await qCoro(this, &AccountStore::refreshFinished);
        co_return AccountTokenState(joined);
    }
    m_refreshing = true;
    // Copied to tell after the await whether the session is still the one this refresh began with.
    const QString used = m_session->refresh;
    const AccountReply reply = co_await m_parts.client->refreshSession(used);
    if (!self) co_return AccountTokenState::Unreachable;
    // The default for replies no branch below covers. A 400 stays Rejected and makes `sync` sign
    // out, while a 503 becomes Unreachable and keeps the session.
    AccountTokenState state = AccountTokenState::Rejected;
    if (!m_session || m_session->refresh != used) {
        // Signed out (or in again) while the refresh ran: its tokens belong to no session here.
        state = m_session ? AccountTokenState::Fresh : AccountTokenState::Rejected;
    } else if (reply.net) {
        state = AccountTokenState::Unreachable;
    } else if (reply.ok) {
        // `save` replaces both tokens and stores them; an accepted reply it cannot use counts as a
        // refusal.
        state = save(reply.object()) ? AccountTokenState::Fresh : AccountTokenState::Rejected;
    } else if (reply.status == 408 || reply.status == 429 || reply.status >= 500) {
        // A busy or failing service has not refused anything: the session stays.
        state = AccountTokenState::Unreachable;
    }
    if (state != AccountTokenState::Fresh)
        Diagnostics::write(u"account: token refresh %1 (status %2)"_s
                               .arg(state == AccountTokenState::Rejected ? u"refused"_s : u"did not reach the service"_s)
                               .arg(reply.status));
    // Reset before the signal, so a joined caller that asks again on waking does not wait for a
    // signal already sent.
    m_refreshing = false;
    emit refreshFinished(int(state));
    co_return state;
}

// ---- start, re-sync, sign-out, deletion ----------------------------------------------------

void AccountStore::start()
{
    if (m_started) return;
    m_started = true;
    // Settles the phase at once, since no vault read follows that would move it out of Checking.
    if (!available()) {
        setPhase(Phase::SignedOut);
        return;
    }
    QPointer self(this);
    // The phase stays Checking until the vault answers, and the answer may find the store gone.
    m_parts.vault->read([self](Result<std::optional<QByteArray>> stored) {
        if (self) self->restore(std::move(stored));
    });
}

void AccountStore::restore(Result<std::optional<QByteArray>> stored)
{
    if (m_session) return;  // a link signed the user in while the secret store was read
    if (!stored.ok())
        Diagnostics::write(u"account: the stored session could not be read: "_s + stored.failure().logText);
    if (stored.ok() && stored.value()) m_session = AccountSession::fromJson(*stored.value());
    // The name kept from the last run shows until the service answers, also when offline.
    setUsername(m_parts.defaults->stringValue(kUsernameKey).value_or(QString()));
    if (!m_session) {
        setPhase(Phase::SignedOut);
        return;
    }
    setEmail(m_session->email);
    // Must precede the phase change: a link waiting in `AccountSignIn::handle` wakes on
    // `phaseChanged` and asks `takesLinks`, which would refuse it if the owed reset were not yet
    // known.
    if (m_parts.defaults->boolValue(kNeedsNewPasswordKey).value_or(false)) setNeedsNewPassword(true);
    setPhase(Phase::SignedIn);
    sync();
    const QPointer<AccountStore> guard(this);
    // Passed to the loop on its own, because the loop calls the sleeper before it tests whether
    // the store still exists.
    Sleeper* const sleeper = m_parts.sleeper;
    [](QPointer<AccountStore> self, Sleeper* sleeper) -> QCoro::Task<void> {
        for (;;) {
            // 21600 seconds are six hours. The loop outlasts a sign-out: a round without a session
            // just confirms SignedOut.
            co_await sleeper->sleep(kResyncSeconds);
            if (!self) co_return;
            co_await self->sync();
        }
    }(guard, sleeper);
}

QCoro::Task<void> AccountStore::sync()
{
    QPointer self(this);
    if (!m_session) {
        setPhase(Phase::SignedOut);
        co_return;
    }
    const AccountTokenState state = co_await freshToken();
    if (!self) co_return;
    // A refused token ends the session, while an unreachable service below keeps the user signed
    // in and marks the state offline.
    if (state == AccountTokenState::Rejected) {
        signOutLocally();
        emit synced();
        co_return;
    }
    if (state == AccountTokenState::Unreachable) {
        setOffline(true);
        setPhase(Phase::SignedIn);
        emit synced();
        co_return;
    }
    const AccountReply reply = co_await m_parts.client->profile(m_session->access, m_session->userID);
    if (!self) co_return;
    // The user may have signed out while the profile was loading; its answer must not bring the
    // account back.
    if (!m_session) {
        setPhase(Phase::SignedOut);
        emit synced();
        co_return;
    }
    if (reply.net) {
        setOffline(true);
        setPhase(Phase::SignedIn);
        emit synced();
        co_return;
    }
    // The service can refuse a token that is still fresh by the clock.
    if (reply.status == 401) {
        signOutLocally();
        emit synced();
        co_return;
    }
    setOffline(false);
    // The name changes just when the first row holds a string `username`; otherwise the known one
    // stays.
    if (reply.json && reply.json->isArray() && !reply.json->toArray().isEmpty()) {
        const QJsonValue first = reply.json->toArray().first();
        const QJsonValue name = first.toObject().value(u"username"_s);
        if (first.isObject() && name.isString()) {
            setUsername(name.toString());
            m_parts.defaults->setString(kUsernameKey, name.toString());
        }
    }
    // Set before the dictionary sync, so the views need not wait for it.
    setPhase(Phase::SignedIn);
    co_await m_dictionary->sync();
    if (!self) co_return;
    emit synced();
}

void AccountStore::signOut()
{
    if (!m_session) {
        signOutLocally();
        return;
    }
    // Copied because `endSessionHere` clears the session, while the upload and logout still need
    // its token and user id.
    const AccountSession ended = *m_session;
    // Asked before the session ends, as `signOut` on the dictionary settles its edits.
    const bool hadUnsent = m_dictionary->unsent();
    // No refresh is tried here; with a stale token the edits stay kept for the next sign-in.
    const bool tokenFresh = wallSeconds() < ended.expires - kRefreshMarginSeconds;
    const QList<Pronunciation::Entry> kept = endSessionHere();
    // The sign-in card shows at once; the service hears of it afterwards.
    const QPointer<AccountStore> guard(this);
    // Passed separately so the upload and logout go on even if the store is deleted meanwhile.
    AccountClient* const client = m_parts.client;
    const bool sendKept = hadUnsent && tokenFresh;
    [](QPointer<AccountStore> self, AccountClient* client, AccountSession ended, bool sendKept,
       QList<Pronunciation::Entry> kept) -> QCoro::Task<void> {
        if (sendKept) {
            const AccountReply sent =
                co_await client->uploadDictionary(ended.access, ended.userID, Pronunciation::toJson(kept));
            // The kept copy goes once the service has accepted the upload; a failed one leaves it
            // for the next sign-in.
            if (sent.ok && self) self->m_dictionary->forgetKeptAside(ended.userID);
        }
        // Follows the upload, which uses the same access token.
        co_await client->logout(ended.access);
    }(guard, client, ended, sendKept, kept);
}

QCoro::Task<std::optional<QString>> AccountStore::deleteAccount()
{
    QPointer self(this);
    co_await freshToken();
    if (!self) co_return deleteFailedText();
    if (!m_session) co_return deleteFailedText();
    // Copied because signing out clears the session before the id is used below.
    const QString userID = m_session->userID;
    const AccountReply reply = co_await m_parts.client->deleteMyAccount(m_session->access);
    if (!self) co_return deleteFailedText();
    // On failure the user stays signed in and can try again.
    if (!reply.ok) {
        Diagnostics::write(u"account: deletion failed (status %1)"_s.arg(reply.status));
        co_return reply.net ? AccountClient::noConnectionText() : deleteFailedText();
    }
    // Signing out goes first because it can set edits aside, which the next call then forgets.
    signOutLocally();
    // The account is gone: its edits kept aside have nowhere to go.
    m_dictionary->forgetKeptAside(userID);
    co_return std::nullopt;
}

QString AccountStore::signOutWarningText()
{
    // `signOut` keeps this promise by dropping the kept edits after a successful upload and not
    // before.
    return L10n::tr(u"Часть изменений словаря произношения ещё не отправлена. Они сохранятся на этом компьютере и вернутся, когда вы снова войдёте в этот аккаунт."_s);
}

QString AccountStore::deleteConfirmationText()
{
    return L10n::tr(u"Аккаунт, его логин и словарь произношения будут удалены с сервера навсегда. Вернуть их будет нельзя. Настройки и голоса на этом компьютере останутся."_s);
}

QString AccountStore::deleteFailedText()
{
    return L10n::tr(u"Не удалось удалить аккаунт. Попробуйте ещё раз."_s);
}

}  // namespace tolveramin
