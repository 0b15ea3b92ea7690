/*
 * Runs the sign-in card's operations and the e-mail links as coroutines on top of the client and
 * the store. A card operation asks the client, reports a lost connection first, and lets the
 * store's `save` decide whether a reply holds a session; `sync` then publishes the signed-in
 * state. A link goes through `handle`, which tries its tokens and passes them to `take`, or parks
 * them in `m_waiting` until `answerSwitch` is called. This object may be deleted during an await,
 * so a QPointer is tested before members are used again.
 */
#include "account/account_sign_in.h"

#include "account/account_client.h"
#include "account/account_store.h"
#include "core/diagnostics.h"
#include "features/l10n.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>

#include <QCoroSignal>

#include <chrono>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// The parameters of a link: the fragment's, then the query's (which win).
QHash<QString, QString> linkParameters(const QUrl& url)
{
    QHash<QString, QString> out;
    // Both parts are split while still percent-encoded, so an encoded separator stays inside its
    // value: `a=1%262` gives `1&2` for `a`, not two pieces.
    for (const QString& part : {url.fragment(QUrl::FullyEncoded), url.query(QUrl::FullyEncoded)}) {
        for (const QString& piece : part.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype mark = piece.indexOf(u'=');
            // Drops pieces with no `=` (-1), no name (0) or no value, so a name found in the
            // result has a non-empty raw value.
            if (mark <= 0 || mark == piece.size() - 1) continue;
            QString value = piece.mid(mark + 1);
            // Must come before percent-decoding, or a real plus sign would be lost: `a+b%2Bc`
            // becomes `a b%2Bc`, then `a b+c`.
            value.replace(u'+', u' ');
            const QByteArray raw = value.toUtf8();
            const QByteArray decoded = QByteArray::fromPercentEncoding(raw);
            // Decoding that does not give UTF-8 keeps the value as it came.
            const QString text = QString::fromUtf8(decoded);
            // Invalid bytes show up in the round trip: `%FF` decodes to one byte, reads as U+FFFD
            // and encodes back to three bytes, so the two differ and `%FF` is kept.
            out.insert(piece.left(mark), text.toUtf8() == decoded ? text : value);
        }
    }
    return out;
}

}  // namespace

AccountSignIn::AccountSignIn(AccountStore& store, AccountClient& client, QObject* parent)
    : QObject(parent), m_store(store), m_client(client)
{
}

QString AccountSignIn::takenLoginText(const QString& name)
{
    return L10n::tr(u"Логин «%@» уже занят. Выберите другой."_s).replace(u"%@"_s, name);
}

QString AccountSignIn::outdatedLinkText()
{
    return L10n::tr(u"Ссылка из письма устарела или уже использована. Войдите паролем или запросите новое письмо."_s);
}

QString AccountSignIn::failedLinkText()
{
    return L10n::tr(u"Не удалось войти по ссылке. Войдите паролем."_s);
}

QCoro::Task<AccountSignIn::Outcome> AccountSignIn::signIn(QString email, QString password)
{
    QPointer self(this);
    const AccountReply reply = co_await m_client.signInWithPassword(email, password);
    // The default outcome, Done without a message, is returned because nothing here may be touched
    // any more.
    if (!self) co_return Outcome{};
    if (reply.net) co_return Outcome{Next::Done, AccountClient::noConnectionText()};
    // An accepted reply that `save` cannot use falls through to the error handling below.
    if (reply.ok && m_store.save(reply.object())) {
        co_await m_store.sync();
        co_return Outcome{};
    }
    // The password was accepted for an unconfirmed address: a new code is sent and the card moves
    // on to code entry.
    if (reply.object().value(u"error_code"_s).toString() == u"email_not_confirmed"_s) {
        co_await resendCode(email);
        co_return Outcome{Next::EnterCode, std::nullopt};
    }
    co_return Outcome{Next::Done, AccountClient::why(reply.object())};
}

QCoro::Task<AccountSignIn::Outcome> AccountSignIn::signUp(QString email, QString username, QString password)
{
    QPointer self(this);
    const AccountReply check = co_await m_client.usernameAvailable(username);
    if (!self) co_return Outcome{};
    if (check.net) co_return Outcome{Next::Done, AccountClient::noConnectionText()};
    // A clear JSON `false` is needed to stop here. If the check fails or answers in another shape,
    // the sign-up goes ahead and the service decides.
    if (check.ok && check.json && check.json->isBool() && !check.json->toBool())
        co_return Outcome{Next::Done, takenLoginText(username)};

    const AccountReply reply = co_await m_client.signUp(email, password, username);
    if (!self) co_return Outcome{};
    if (reply.net) co_return Outcome{Next::Done, AccountClient::noConnectionText()};
    if (!reply.ok) co_return Outcome{Next::Done, AccountClient::why(reply.object())};
    // A reply with tokens signs the user in at once; one without them means a code is still to be
    // entered, or the address is taken.
    if (m_store.save(reply.object())) {
        co_await m_store.sync();
        co_return Outcome{};
    }
    const QJsonObject object = reply.object();
    // The user may be nested under `user` or be the reply itself.
    const QJsonObject user = object.value(u"user"_s).isObject() ? object.value(u"user"_s).toObject() : object;
    const QJsonValue identities = user.value(u"identities"_s);
    // An accepted sign-up with an empty `identities` array marks an address that already has an
    // account. A missing array does not count and leads to code entry.
    if (identities.isArray() && identities.toArray().isEmpty())
        co_return Outcome{Next::Done, L10n::tr(u"Эта почта уже зарегистрирована. Войдите во вкладке «Вход»."_s)};
    co_return Outcome{Next::EnterCode, std::nullopt};
}

QCoro::Task<AccountSignIn::Outcome> AccountSignIn::verify(QString email, QString code, bool recovery)
{
    QPointer self(this);
    // Kept out of the awaited call: the compiler destroys a conditional's temporary twice there.
    const QString type = recovery ? u"recovery"_s : u"email"_s;
    const AccountReply reply = co_await m_client.verify(type, email, code);
    if (!self) co_return Outcome{};
    if (reply.net) co_return Outcome{Next::Done, AccountClient::noConnectionText()};
    if (reply.ok && m_store.save(reply.object())) {
        // No sync here: `setNewPassword` runs it once the password is set, so this method leaves
        // the phase as it was.
        if (recovery) {
            // Kept across a restart: the stored session still owes its new password.
            m_store.setNeedsNewPassword(true);
            co_return Outcome{Next::NewPassword, std::nullopt};
        }
        co_await m_store.sync();
        co_return Outcome{};
    }
    co_return Outcome{Next::Done, AccountClient::why(reply.object())};
}

QCoro::Task<std::optional<QString>> AccountSignIn::resendCode(QString email)
{
    // No QPointer is needed, since after the await just the local reply and static functions are
    // used.
    const AccountReply reply = co_await m_client.resendSignUpCode(email);
    if (reply.net) co_return AccountClient::noConnectionText();
    if (reply.ok) co_return std::nullopt;
    co_return AccountClient::why(reply.object());
}

QCoro::Task<std::optional<QString>> AccountSignIn::requestReset(QString email)
{
    const AccountReply reply = co_await m_client.requestRecovery(email);
    if (reply.net) co_return AccountClient::noConnectionText();
    if (reply.ok) co_return std::nullopt;
    co_return AccountClient::why(reply.object());
}

QCoro::Task<std::optional<QString>> AccountSignIn::setNewPassword(QString password)
{
    QPointer self(this);
    const auto session = m_store.session();
    // `session()` returns a copy, so the token stays valid whatever happens to the store's session
    // during the await.
    const QString token = session ? session->access : QString();
    const AccountReply reply = co_await m_client.setPassword(token, password);
    if (!self) co_return std::nullopt;
    if (reply.net) co_return AccountClient::noConnectionText();
    if (!reply.ok) co_return AccountClient::why(reply.object());
    // Cleared after the service has accepted the password; a failure above leaves the reset owed,
    // and links are still taken.
    m_store.setNeedsNewPassword(false);
    co_await m_store.sync();
    co_return std::nullopt;
}

bool AccountSignIn::takesLinks() const
{
    // Checking counts as not signed in, which is why `handle` first waits for the phase to settle.
    return m_store.phase() != AccountStore::Phase::SignedIn || m_store.needsNewPassword();
}

QString AccountSignIn::switchQuestionText(const QString& email)
{
    return L10n::tr(u"Ссылка из письма ведёт в другой аккаунт: %@. Войти в него вместо текущего?"_s).replace(u"%@"_s, email);
}

void AccountSignIn::setSwitchEmail(const QString& email)
{
    if (m_switchEmail == email) return;
    m_switchEmail = email;
    emit switchEmailChanged();
}

void AccountSignIn::open(const QString& url)
{
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda at the end of this statement.
    [](QPointer<AccountSignIn> self, QUrl url) -> QCoro::Task<void> {
        if (self) co_await self->handle(std::move(url));
    }(QPointer(this), QUrl(url));
}

QCoro::Task<void> AccountSignIn::handle(QUrl url)
{
    if (url.scheme() != u"tolveramin"_s) co_return;
    QPointer self(this);
    // Started and still reading the stored session (a first launch opened by a link): whether
    // someone is signed in is known once it has been read.
    if (m_store.started() && m_store.phase() == AccountStore::Phase::Checking) {
        // Waits 30 seconds at most; after that the link is handled with the phase as it stands.
        co_await qCoro(&m_store, &AccountStore::phaseChanged, std::chrono::seconds(30));
        if (!self) co_return;
    }
    if (!takesLinks()) {
        Diagnostics::write(u"account: a link while signed in is left alone"_s);
        co_return;
    }
    const QHash<QString, QString> p = linkParameters(url);
    const QString error = p.contains(u"error_description"_s) ? p.value(u"error_description"_s) : p.value(u"error"_s);
    if (!error.isEmpty()) {
        // The link's own words could say anything (any page can open such a link): the user
        // reads one of ours.
        const QString lower = error.toLower();
        // For example, "Link has expired" gives the outdated text, "access_denied" the general
        // one.
        m_store.setLinkError(lower.contains(u"expired"_s) || lower.contains(u"invalid"_s) ? outdatedLinkText()
                                                                                           : failedLinkText());
        co_return;
    }
    const QString access = p.value(u"access_token"_s);
    const QString refresh = p.value(u"refresh_token"_s);
    if (access.isEmpty() || refresh.isEmpty()) co_return;

    // The link's tokens are checked on their own: the session held here stays until they
    // prove to be a whole user.
    const AccountReply reply = co_await m_client.fetchUser(access);
    if (!self) co_return;
    const QJsonObject user = reply.object();
    const QString id = user.value(u"id"_s).toString();
    const QString email = user.value(u"email"_s).toString();
    // The id is needed to compare accounts and the e-mail to ask about switching, so a user
    // lacking either is refused.
    if (!reply.ok || id.isEmpty() || email.isEmpty()) {
        Diagnostics::write(u"account: a link's sign-in failed (status %1)"_s.arg(reply.status));
        m_store.setLinkError(failedLinkText());
        co_return;
    }
    const double now = m_store.wallSeconds();
    bool number = false;
    // `expires_at` is absolute and wins; otherwise the lifetime is added to now. With now at 1000
    // and `expires_in=600` the result is 1600; with neither readable it is 4600.
    double expires = p.value(u"expires_at"_s).toDouble(&number);
    if (!number) {
        const double in = p.value(u"expires_in"_s).toDouble(&number);
        expires = now + (number ? in : AccountStore::kDefaultLifetimeSeconds);
    }
    // Built in the shape `AccountStore::save` reads, with `expires_at` as a JSON number because
    // `save` ignores text there.
    const QJsonObject session{{u"access_token"_s, access},
                              {u"refresh_token"_s, refresh},
                              {u"expires_at"_s, expires},
                              {u"user"_s, user}};
    const bool recovery = p.value(u"type"_s) == u"recovery"_s;
    if (!takesLinks()) co_return;  // signed in meanwhile
    if (const auto held = m_store.session(); held && held->userID != id) {
        // Stored before the signal, so a listener that answers at once finds it. A later link for
        // another account replaces the waiting one.
        m_waiting = Waiting{session, recovery};
        setSwitchEmail(email);
        co_return;
    }
    co_await take(session, recovery);
}

void AccountSignIn::answerSwitch(bool accept)
{
    if (!m_waiting) return;
    const Waiting waiting = *m_waiting;
    // Cleared before the signal, so a second or nested answer returns at the top.
    m_waiting.reset();
    setSwitchEmail(QString());
    // Asked again because the user may have signed in while the question was open.
    if (!accept || !takesLinks()) return;
    [](QPointer<AccountSignIn> self, Waiting waiting) -> QCoro::Task<void> {
        if (self) co_await self->take(waiting.reply, waiting.recovery);
    }(QPointer(this), waiting);
}

QCoro::Task<void> AccountSignIn::take(QJsonObject reply, bool recovery)
{
    // Read before `save` replaces the session, to compare users afterwards. A recovery link sets
    // the owed reset, an ordinary link for another account clears it, and one for the same account
    // leaves it alone.
    const auto held = m_store.session();
    if (!m_store.save(reply)) {
        m_store.setLinkError(failedLinkText());
        co_return;
    }
    m_store.setLinkError(QString());
    // Keeps a later `start()` from reading the stored session over this one.
    m_store.markStarted();
    // A reset owed by the account left behind is not owed by this one.
    if (recovery || (held && held->userID != m_store.session()->userID)) m_store.setNeedsNewPassword(recovery);
    co_await m_store.sync();
}

}  // namespace tolveramin
