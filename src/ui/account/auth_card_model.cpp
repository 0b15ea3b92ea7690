/*
 * Runs a sign-in card as a small state machine: the mode decides the texts, the checks and the
 * request that the main button sends. submitNow() normalises the typed values, checks them, awaits
 * the sign-in object and then either shows its message or moves to the next mode. resendNow() can
 * run beside it, so the busy state is a count of running requests. Both coroutines hold the card
 * through a QPointer and test it after the wait, before they touch a member. A successful sign-in
 * moves nothing here.
 */
#include "ui/account/auth_card_model.h"

#include "account/account_sign_in.h"
#include "account/account_store.h"
#include "core/diagnostics.h"
#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QRegularExpression>

#include <algorithm>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// Cuts blanks from both ends by moving two indexes inwards. For a space, a tab, "ab" and a space,
// from ends at 2 and to at 4, so mid(2, 2) gives "ab". In an all-blank text from meets to and the
// result is empty. Line breaks are not cut.
QString trimmedOfSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

const char* modeName(AuthCardModel::Mode mode)
{
    switch (mode) {
    case AuthCardModel::Mode::SignIn: return "signIn";
    case AuthCardModel::Mode::SignUp: return "signUp";
    case AuthCardModel::Mode::Code: return "code";
    case AuthCardModel::Mode::Reset: return "reset";
    case AuthCardModel::Mode::ResetCode: return "resetCode";
    case AuthCardModel::Mode::NewPassword: return "newPassword";
    }
    return "";
}

}  // namespace

AuthCardModel::AuthCardModel(QObject* parent) : QObject(parent)
{
    // The translated texts have modeChanged as their notify signal, so a new language makes the
    // bindings read them again.
    connect(&UILocale::shared(), &UILocale::languageChanged, this, &AuthCardModel::modeChanged);
}

QObject* AuthCardModel::account() const { return m_account; }
QObject* AuthCardModel::signIn() const { return m_signIn; }

void AuthCardModel::setAccount(QObject* account)
{
    auto* store = qobject_cast<AccountStore*>(account);
    if (store == m_account) return;
    if (m_account) disconnect(m_account, nullptr, this, nullptr);
    m_account = store;
    // shownMessage() falls back to the link error, so a change of it can change the shown text.
    if (m_account) connect(m_account, &AccountStore::linkErrorChanged, this, &AuthCardModel::messageChanged);
    emit accountChanged();
    emit messageChanged();
}

void AuthCardModel::setSignIn(QObject* signIn)
{
    auto* flows = qobject_cast<AccountSignIn*>(signIn);
    if (flows == m_signIn) return;
    m_signIn = flows;
    emit accountChanged();
}

void AuthCardModel::setParts(AccountStore* account, AccountSignIn* signIn)
{
    setAccount(account);
    setSignIn(signIn);
}

// The typed values survive a change of mode; the Code mode needs the e-mail entered in SignUp or
// SignIn.
void AuthCardModel::setMode(Mode mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    // A flow that moves the card sets its own message before it clears `busy`.
    if (!m_busy) setMessage(std::nullopt);
    Diagnostics::write(u"sign-in card: mode %1"_s.arg(QLatin1String(modeName(mode))));
    emit modeChanged();
}

void AuthCardModel::setEmail(const QString& email)
{
    if (email == m_email) return;
    m_email = email;
    emit emailChanged();
    // hasResendLink() is true just in Code mode, so this covers the two modes whose subtitle
    // contains the address.
    if (hasResendLink() || m_mode == Mode::ResetCode) emit modeChanged();  // the subtitle names it
}

void AuthCardModel::setUsername(const QString& username)
{
    if (username == m_username) return;
    m_username = username;
    emit usernameChanged();
}

void AuthCardModel::setPassword(const QString& password)
{
    if (password == m_password) return;
    m_password = password;
    emit passwordChanged();
}

void AuthCardModel::setCode(const QString& code)
{
    if (code == m_code) return;
    m_code = code;
    emit codeChanged();
}

QString AuthCardModel::shownMessage() const
{
    // The card's own message hides the link error, which shows again once the message is cleared.
    if (m_message) return *m_message;
    return m_account ? m_account->linkError() : QString();
}

// A link error is never good, whatever m_good holds.
bool AuthCardModel::good() const { return m_message ? m_good : false; }

void AuthCardModel::setMessage(std::optional<QString> message, bool good)
{
    if (message == m_message && good == m_good) return;
    m_message = std::move(message);
    m_good = good;
    emit messageChanged();
}

// With a submit and a resend overlapping, m_running goes 1, 2, 1, 0 and busyChanged is emitted
// only at the first and the last step. Each setBusy(true) needs one setBusy(false), or the card
// stays busy and submit() does nothing.
void AuthCardModel::setBusy(bool busy)
{
    // A resend may run beside a submit (the links stay usable): busy until both have ended.
    m_running = std::max(0, m_running + (busy ? 1 : -1));
    busy = m_running > 0;
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

QString AuthCardModel::subtitle() const
{
    switch (m_mode) {
    case Mode::SignIn:
    case Mode::SignUp: return L10n::tr(u"Войдите или создайте аккаунт, чтобы пользоваться TOLVERAMIN"_s);
    case Mode::Code:
        // The address is put in after the translation, so the lookup key stays constant and a
        // translation can place %@ where its grammar wants it.
        return L10n::tr(u"Мы отправили письмо на %@. Нажмите в нём ссылку — TOLVERAMIN откроется и войдёт сам. Если в письме код — введите его ниже. Проверьте и «Спам»."_s)
            .replace(u"%@"_s, m_email);
    case Mode::Reset: return L10n::tr(u"Пришлём код для нового пароля на вашу почту"_s);
    case Mode::ResetCode:
        return L10n::tr(u"Откройте письмо, отправленное на %@, и нажмите ссылку — TOLVERAMIN откроется для нового пароля. Если в письме код — введите его ниже."_s)
            .replace(u"%@"_s, m_email);
    case Mode::NewPassword: return L10n::tr(u"Придумайте новый пароль"_s);
    }
    return {};
}

QString AuthCardModel::buttonTitle() const
{
    switch (m_mode) {
    case Mode::SignIn: return L10n::tr(u"Войти"_s);
    case Mode::SignUp: return L10n::tr(u"Создать аккаунт"_s);
    case Mode::Code:
    case Mode::ResetCode: return L10n::tr(u"Подтвердить"_s);
    case Mode::Reset: return L10n::tr(u"Прислать код"_s);
    case Mode::NewPassword: return L10n::tr(u"Сохранить пароль"_s);
    }
    return {};
}

QString AuthCardModel::passwordTitle() const
{
    return m_mode == Mode::NewPassword ? L10n::tr(u"Новый пароль"_s) : L10n::tr(u"Пароль"_s);
}

QString AuthCardModel::passwordPrompt() const
{
    // The hint states the minimum that check() enforces; the two have to change together.
    return m_mode == Mode::SignIn ? QString() : L10n::tr(u"не меньше 6 символов"_s);
}

AuthCardModel::Input AuthCardModel::normalised(const QString& email, const QString& username, const QString& code,
                                               const QString& password)
{
    Input input;
    input.email = trimmedOfSpaces(email).toLower();
    input.username = trimmedOfSpaces(username);
    // ASCII digits only: the service's codes are made of them, and other scripts' digits
    // would be sent as they are and never match.
    for (const QChar c : code)
        if (c >= u'0' && c <= u'9') input.digits += c;
    // The password is not trimmed, as blanks can be part of it.
    input.password = password;
    return input;
}

// The checks run in the order e-mail, login, password, code, and the first failure is the one
// shown. The input must come from normalised(), since the patterns reject surrounding blanks.
std::optional<QString> AuthCardModel::check(Mode mode, const Input& input)
{
    static const QRegularExpression emailPattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"_s);
    static const QRegularExpression loginPattern(u"^[A-Za-z0-9_.]{3,20}$"_s);
    // Code and ResetCode are left out although their requests send the address too: the card has
    // no e-mail field in those modes, and submitNow() checked the address before it moved there.
    const bool withEmail = mode == Mode::SignIn || mode == Mode::SignUp || mode == Mode::Reset;
    if (withEmail && !emailPattern.match(input.email).hasMatch())
        return L10n::tr(u"Впишите почту, например"_s) + u' ' + kSampleEmail;
    if (mode == Mode::SignUp && !loginPattern.match(input.username).hasMatch())
        return L10n::tr(u"Логин: 3–20 символов, латиница, цифры, _ и точка."_s);
    const bool withPassword = mode == Mode::SignIn || mode == Mode::SignUp || mode == Mode::NewPassword;
    if (withPassword && input.password.size() < 6) return L10n::tr(u"Пароль должен быть не короче 6 символов."_s);
    // Six digits are a minimum, so longer codes pass. "12 34-56" has become "123456" by now and
    // passes as well.
    if ((mode == Mode::Code || mode == Mode::ResetCode) && input.digits.size() < 6)
        return L10n::tr(u"Введите код из письма."_s);
    return std::nullopt;
}

void AuthCardModel::submit()
{
    if (m_busy) return;
    // The coroutine starts at once and is not awaited. The card is a parameter, not a capture,
    // since the lambda object does not outlive this statement.
    [](QPointer<AuthCardModel> self) -> QCoro::Task<void> {
        if (self) co_await self->submitNow();
    }(QPointer(this));
}

QCoro::Task<void> AuthCardModel::submitNow()
{
    // Tested here as well as in submit(), because this coroutine is public and can be awaited
    // directly.
    if (m_busy || !m_signIn) co_return;
    const Input input = normalised(m_email, m_username, m_code, m_password);
    if (const auto problem = check(m_mode, input)) {
        setMessage(*problem, false);
        co_return;
    }
    setBusy(true);
    setMessage(std::nullopt);
    // The normalised address replaces the typed one, so the next mode's subtitle names the address
    // that was sent, and a later resend uses it too.
    setEmail(input.email);

    QPointer self(this);
    QPointer<AccountSignIn> flows = m_signIn;
    // The mode can change during the wait, for instance through a link, so the answer is judged by
    // the mode the request was made in.
    const Mode mode = m_mode;
    AccountSignIn::Outcome outcome;
    switch (mode) {
    case Mode::SignIn: outcome = co_await flows->signIn(input.email, input.password); break;
    case Mode::SignUp: outcome = co_await flows->signUp(input.email, input.username, input.password); break;
    case Mode::Code: outcome = co_await flows->verify(input.email, input.digits, false); break;
    case Mode::ResetCode: outcome = co_await flows->verify(input.email, input.digits, true); break;
    // A reset request and a new password give back only a problem text, so outcome.next keeps its
    // default and the Reset branch below does not look at it.
    case Mode::Reset: outcome.message = co_await flows->requestReset(input.email); break;
    case Mode::NewPassword: outcome.message = co_await flows->setNewPassword(input.password); break;
    }
    // When the card is gone, so is its count, and there is nothing to balance.
    if (!self) co_return;

    using Next = AccountSignIn::Next;
    // A message means failure and keeps the mode, so the user can correct the input and try again.
    if (outcome.message) {
        setMessage(*outcome.message, false);
    } else if (mode == Mode::SignIn && outcome.next == Next::EnterCode) {
        setMode(Mode::Code);
        setMessage(L10n::tr(u"Почта ещё не подтверждена — мы отправили новый код."_s), true);
    } else if (mode == Mode::SignUp && outcome.next == Next::EnterCode) {
        setMode(Mode::Code);
    } else if (mode == Mode::Reset) {
        setMode(Mode::ResetCode);
    } else if (mode == Mode::ResetCode && outcome.next == Next::NewPassword) {
        // m_password may still hold what was typed for signing in; without this it would fill the
        // field for the new password.
        setPassword(QString());
        setMode(Mode::NewPassword);
    }
    // Comes after the moves because setMode() clears the message of a card that is not busy.
    setBusy(false);
}

void AuthCardModel::resend()
{
    // Unlike submit(), there is no busy test, so a resend can start while a submit is waiting.
    [](QPointer<AuthCardModel> self) -> QCoro::Task<void> {
        if (self) co_await self->resendNow();
    }(QPointer(this));
}

QCoro::Task<void> AuthCardModel::resendNow()
{
    if (!m_signIn) co_return;
    setBusy(true);
    QPointer self(this);
    const QString email = m_email;
    const std::optional<QString> problem = co_await m_signIn->resendCode(email);
    if (!self) co_return;
    if (problem) setMessage(*problem, false);
    else setMessage(L10n::tr(u"Новый код отправлен на %@"_s).replace(u"%@"_s, m_email), true);
    setBusy(false);
}

void AuthCardModel::switchTo(Mode mode)
{
    // Cleared here because setMode() leaves the message alone while a request runs, and returns
    // early when the mode is the same.
    setMessage(std::nullopt);
    // An old code must not be sent in the next code mode. The e-mail, login and password stay, so
    // an address typed for signing in is already there for a reset.
    setCode(QString());
    setMode(mode);
}

}  // namespace tolveramin
