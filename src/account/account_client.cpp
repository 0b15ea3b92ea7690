/*
 * Turns account operations into HTTP requests and their answers into AccountReply values. Each
 * route method gives api() a path, a verb, an optional JSON body and a bearer; api() packs them
 * into one Request, and send() builds the URL and headers, awaits the HTTP client and parses the
 * body. A caller tells failures apart by the reply's fields, and can pass the object of an error
 * reply to why() for a message to show. The requests share only the HTTP client, the client key
 * and the time-out, so they need no order among themselves beyond having the tokens they send.
 */
#include "account/account_client.h"

#include "core/http_client.h"
#include "core/service_hosts.h"
#include "features/l10n.h"

#include <QJsonDocument>
#include <QUrl>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"account"_s;

// Gives the one JSON value in a body: true becomes [true] and its first element is returned, and
// an object comes back the same way.
std::optional<QJsonValue> parseBody(const QByteArray& body)
{
    if (body.trimmed().isEmpty()) return std::nullopt;
    // QJsonDocument takes only objects and arrays; a bare true or "text" is wrapped first.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size matters as well as the parse: the body 1,2 is not JSON by itself, but wrapped it is
    // a valid array of two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) return std::nullopt;
    return document.array().first();
}

// A value inside a query: everything but letters, digits and "-._~" percent-encoded.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Scalars become text so that codes can be compared as strings: the number 429 gives "429". Null,
// an object, an array or a missing member gives an empty string.
QString textOf(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool()) return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

}  // namespace

QJsonObject AccountReply::object() const
{
    return json && json->isObject() ? json->toObject() : QJsonObject();
}

// The HTTP client is held by reference, so it must outlive this object.
AccountClient::AccountClient(HttpClient& http, QString clientKey) : m_http(http), m_clientKey(std::move(clientKey)) {}

QString AccountClient::redirectQuery()
{
    // Every character but a letter or a digit is percent-encoded.
    return u"?redirect_to="_s + QString::fromLatin1(QUrl::toPercentEncoding(kLinkAddress, QByteArray(), "-._~"));
}

bool AccountClient::configured() const
{
    return !m_clientKey.isEmpty() && ServiceHosts::base(kService).isValid();
}

QCoro::Task<AccountReply> AccountClient::api(const QString& pathAndQuery, const QByteArray& method,
                                             const std::optional<QJsonValue>& body, const QString& bearer,
                                             const QString& prefer)
{
    // The reference parameters are needed only until send() has its own copy, so callers may pass
    // temporaries.
    Request request{pathAndQuery, method, body, bearer, prefer};
    return send(request);
}

// The request is taken by value, so it lives in the coroutine's frame and the two references below
// stay valid across the co_await.
QCoro::Task<AccountReply> AccountClient::send(Request r)
{
    const QString& pathAndQuery = r.pathAndQuery;
    const std::optional<QJsonValue>& body = r.body;
    QUrl url = ServiceHosts::base(kService);
    // A request refused here or after the URL is built has status 0 with `net` still false, unlike
    // a transport failure.
    if (!url.isValid() || !pathAndQuery.startsWith(u'/')) co_return AccountReply{};
    // In "/rest/v1/profiles?select=username" the mark is 17: the path is the first 17 characters
    // and the query starts at 18. Without a "?" it is -1, and left(-1) gives the whole string.
    const qsizetype mark = pathAndQuery.indexOf(u'?');
    // Strict mode keeps existing percent-encoding as it is and makes the URL invalid on malformed
    // input, which the check below catches.
    url.setPath(pathAndQuery.left(mark), QUrl::StrictMode);
    if (mark >= 0) url.setQuery(pathAndQuery.mid(mark + 1), QUrl::StrictMode);
    if (!url.isValid()) co_return AccountReply{};

    HttpRequest request;
    request.method = r.method;
    request.url = url;
    request.transferTimeout = m_timeout;
    request.totalTimeout = m_timeout;
    request.keyService = kService;
    request.redirects = HttpRedirects::None;
    request.headers.add("apikey", m_clientKey.toUtf8());
    request.headers.add("Content-Type", "application/json");
    // Calls made before there is a session, such as sign-in and token refresh, pass an empty
    // bearer and so send the client key in both headers.
    request.headers.add("Authorization", "Bearer " + (!r.bearer.isEmpty() ? r.bearer : m_clientKey).toUtf8());
    if (!r.prefer.isEmpty()) request.headers.add("Prefer", r.prefer.toUtf8());
    // No body and an empty object differ: the first sends nothing, the second sends "{}".
    if (body) {
        if (body->isObject()) request.body = QJsonDocument(body->toObject()).toJson(QJsonDocument::Compact);
        else if (body->isArray()) request.body = QJsonDocument(body->toArray()).toJson(QJsonDocument::Compact);
    }

    const Result<HttpResponse> answer = co_await m_http.send(std::move(request));
    AccountReply reply;
    if (!answer.ok()) {
        reply.net = true;
        co_return reply;
    }
    // Error statuses pass through here too, with their body parsed, so that why() can read the
    // service's explanation.
    reply.status = answer->status;
    reply.ok = answer->isSuccess();
    reply.json = parseBody(answer->body);
    co_return reply;
}

QCoro::Task<AccountReply> AccountClient::signInWithPassword(QString email, QString password)
{
    return api(u"/auth/v1/token?grant_type=password"_s, "POST",
               QJsonObject{{u"email"_s, email}, {u"password"_s, password}}, QString());
}

QCoro::Task<AccountReply> AccountClient::refreshSession(QString refreshToken)
{
    return api(u"/auth/v1/token?grant_type=refresh_token"_s, "POST", QJsonObject{{u"refresh_token"_s, refreshToken}},
               QString());
}

QCoro::Task<AccountReply> AccountClient::usernameAvailable(QString name)
{
    return api(u"/rest/v1/rpc/username_available"_s, "POST", QJsonObject{{u"name"_s, name}}, QString());
}

QCoro::Task<AccountReply> AccountClient::signUp(QString email, QString password, QString username)
{
    return api(u"/auth/v1/signup"_s + redirectQuery(), "POST",
               QJsonObject{{u"email"_s, email},
                           {u"password"_s, password},
                           {u"data"_s, QJsonObject{{u"username"_s, username}}}},
               QString());
}

QCoro::Task<AccountReply> AccountClient::verify(QString type, QString email, QString code)
{
    return api(u"/auth/v1/verify"_s, "POST", QJsonObject{{u"type"_s, type}, {u"email"_s, email}, {u"token"_s, code}},
               QString());
}

QCoro::Task<AccountReply> AccountClient::resendSignUpCode(QString email)
{
    return api(u"/auth/v1/resend"_s + redirectQuery(), "POST",
               QJsonObject{{u"type"_s, u"signup"_s},
                           {u"email"_s, email},
                           {u"options"_s, QJsonObject{{u"email_redirect_to"_s, kLinkAddress}}}},
               QString());
}

QCoro::Task<AccountReply> AccountClient::requestRecovery(QString email)
{
    return api(u"/auth/v1/recover"_s + redirectQuery(), "POST", QJsonObject{{u"email"_s, email}}, QString());
}

QCoro::Task<AccountReply> AccountClient::setPassword(QString accessToken, QString password)
{
    return api(u"/auth/v1/user"_s, "PUT", QJsonObject{{u"password"_s, password}}, accessToken);
}

QCoro::Task<AccountReply> AccountClient::fetchUser(QString accessToken)
{
    return api(u"/auth/v1/user"_s, "GET", std::nullopt, accessToken);
}

QCoro::Task<AccountReply> AccountClient::logout(QString accessToken)
{
    return api(u"/auth/v1/logout"_s, "POST", std::nullopt, accessToken);
}

QCoro::Task<AccountReply> AccountClient::deleteMyAccount(QString accessToken)
{
    // The procedure takes no arguments and no user id: the account is named by the token alone.
    return api(u"/rest/v1/rpc/delete_my_account"_s, "POST", QJsonObject{}, accessToken);
}

QCoro::Task<AccountReply> AccountClient::profile(QString accessToken, QString userID)
{
    // Encoding the id keeps a character such as "&" inside the filter, as "%26", instead of
    // starting another query parameter.
    return api(u"/rest/v1/profiles?select=username&id=eq."_s + encoded(userID), "GET", std::nullopt, accessToken);
}

QCoro::Task<AccountReply> AccountClient::downloadDictionary(QString accessToken, QString userID)
{
    return api(u"/rest/v1/user_dictionary?select=entries&user_id=eq."_s + encoded(userID), "GET", std::nullopt,
               accessToken);
}

QCoro::Task<AccountReply> AccountClient::uploadDictionary(QString accessToken, QString userID, QJsonArray entries)
{
    // The conflict column and the merge preference make this an upsert: a second upload updates
    // the user's row. With return=minimal a successful reply has no body, so success is told by
    // `ok`, not by `json`.
    return api(u"/rest/v1/user_dictionary?on_conflict=user_id"_s, "POST",
               QJsonObject{{u"user_id"_s, userID}, {u"entries"_s, entries}}, accessToken,
               u"resolution=merge-duplicates,return=minimal"_s);
}

QString AccountClient::noConnectionText()
{
    return L10n::tr(u"Нет интернета. Проверьте связь и попробуйте ещё раз."_s);
}

QString AccountClient::why(const QJsonObject& error)
{
    // With {"code":400,"error_code":"invalid_credentials"} the second member decides; "400" would
    // match none of the cases below.
    const QString code = error.contains(u"error_code"_s) ? textOf(error.value(u"error_code"_s))
                                                         : textOf(error.value(u"code"_s));
    QString text;
    // The first key present wins, even if its value turns out to have no text.
    for (const QString& key : {u"msg"_s, u"message"_s, u"error_description"_s}) {
        if (error.contains(key)) {
            text = textOf(error.value(key));
            break;
        }
    }
    const QString lower = text.toLower();
    if (code == u"invalid_credentials"_s) return L10n::tr(u"Неверная почта или пароль."_s);
    if (code == u"user_already_exists"_s || code == u"email_exists"_s)
        return L10n::tr(u"Эта почта уже зарегистрирована. Войдите во вкладке «Вход»."_s);
    if (code == u"weak_password"_s) return L10n::tr(u"Пароль слишком простой. Нужно не меньше 6 символов."_s);
    if (code == u"otp_expired"_s) return L10n::tr(u"Код неверный или устарел. Отправьте новый."_s);
    if (code == u"email_address_invalid"_s) return L10n::tr(u"Похоже, почта написана с ошибкой."_s);
    if (code == u"same_password"_s) return L10n::tr(u"Новый пароль совпадает со старым."_s);
    // The code is matched by part, so longer names containing "rate_limit" count too; the text is
    // matched in lower case.
    if (code.contains(u"rate_limit"_s) || lower.contains(u"rate limit"_s))
        return L10n::tr(u"Слишком много писем подряд. Подождите немного и попробуйте снова."_s);
    if (lower.contains(u"database error"_s) || code == u"unexpected_failure"_s)
        return L10n::tr(u"Этот логин уже занят. Выберите другой."_s);
    // An error not recognised above is shown in the service's own words, untranslated; the general
    // message is left for a reply without text, such as an empty object.
    if (!text.isEmpty()) return text;
    return L10n::tr(u"Что-то пошло не так. Попробуйте ещё раз."_s);
}

}  // namespace tolveramin
