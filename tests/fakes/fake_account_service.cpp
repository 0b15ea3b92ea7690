/*
 * Answers an account client's HTTP requests from tables held in memory: sign-up, sign-in, token
 * refresh, mailed codes, profiles and one dictionary row per user. The constructor sends every
 * request to route(), which tries injected faults first, then the client key, then the routes that
 * need no sign-in, and resolves the bearer token before the rest. Tests prepare and inspect the
 * same tables through the public methods. One mutex guards that shared state: public methods and
 * route() take it, while the helpers inside the state expect it to be held already.
 */
#include "fakes/fake_account_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

#include <mutex>
#include <variant>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// QJsonDocument holds only an object or an array, so bare true, false and null are written by
// hand. A number or a string would come out as null, so wrap such a value in an object or array
// first.
FakeHttpAnswer jsonAnswer(const QJsonValue& value, int status = 200)
{
    QByteArray body;
    if (value.isObject()) body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray()) body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else body = value.isBool() ? (value.toBool() ? "true" : "false") : "null";
    return FakeHttpAnswer::json(body, status);
}

FakeHttpAnswer error(int status, const QString& code, const QString& message)
{
    return jsonAnswer(QJsonObject{{u"error_code"_s, code}, {u"msg"_s, message}, {u"code"_s, status}}, status);
}

// Random rather than counted, so two sessions of one user get different tokens and one can be
// spent or revoked without touching the other.
QString newToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace

// None of these helpers lock. The mutex is not recursive, so a helper that locked it would hang or
// worse when called from route().
struct FakeAccountService::State {
    struct User {
        QString id, email, password, username;
        bool confirmed = false;
    };
    // The expiry is an absolute time in seconds, on the same clock as `now`. It is fixed when the
    // token is issued, so a later change of lifetime leaves existing tokens as they were.
    struct Access {
        QString userID;
        double expires = 0;
    };
    // One prepared answer, given in place of the normal one until `times` has counted down to
    // zero.
    struct Fault {
        QByteArray method;
        QString target;
        FakeHttpAnswer answer;
        int times = 0;
    };

    mutable std::mutex mutex;
    // Called with the mutex held, so a replacement clock must not call back into this service.
    std::function<double()> now = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
    double lifetime = 3600;
    QHash<QString, User> users;                // id → user
    QHash<QString, Access> access;             // access token → owner
    QHash<QString, QString> refresh;           // unused refresh token → user id
    QHash<QString, QList<Mail>> mail;          // e-mail → mails
    QHash<QString, QJsonValue> dictionary;     // user id → "entries"
    QList<Fault> faults;

    const User* byEmail(const QString& email) const
    {
        for (const User& user : users)
            if (user.email.compare(email, Qt::CaseInsensitive) == 0) return &user;
        return nullptr;
    }
    QJsonObject userObject(const User& user) const
    {
        return QJsonObject{{u"id"_s, user.id},
                           {u"email"_s, user.email},
                           {u"user_metadata"_s, QJsonObject{{u"username"_s, user.username}}},
                           {u"identities"_s, QJsonArray{QJsonObject{{u"provider"_s, u"email"_s}}}}};
    }
    // Each call adds a new access and refresh pair and leaves earlier ones working, so a user can
    // hold several sessions at once. Only the access token expires; the refresh token stays until
    // it is spent, or until logout or account deletion removes it.
    QJsonObject session(const User& user)
    {
        const QString accessToken = newToken();
        const QString refreshToken = newToken();
        const double expires = now() + lifetime;
        access.insert(accessToken, {user.id, expires});
        refresh.insert(refreshToken, user.id);
        return QJsonObject{{u"access_token"_s, accessToken}, {u"token_type"_s, u"bearer"_s},
                           {u"expires_in"_s, lifetime},     {u"expires_at"_s, expires},
                           {u"refresh_token"_s, refreshToken}, {u"user"_s, userObject(user)}};
    }
    // The link carries a real session, created as the mail is written, so its tokens work without
    // the code being entered. The code is drawn from 100000 to 999999, the upper bound being
    // exclusive, which keeps it at six digits with no leading zero.
    void sendMail(const User& user, const QString& kind)
    {
        const QJsonObject tokens = session(user);
        const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        const QString link = u"tolveramin://auth#access_token=%1&refresh_token=%2&expires_in=%3&type=%4"_s.arg(
            tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString(),
            QString::number(lifetime), kind);
        mail[user.email].append({kind, code, link});
    }
    // The user behind the request's bearer token, or the answer that refuses it.
    std::variant<QString, FakeHttpAnswer> caller(const FakeHttpRequest& request) const
    {
        const QByteArray header = request.headers.value("Authorization");
        if (!header.startsWith("Bearer ")) return error(401, u"no_authorization"_s, u"No authorization"_s);
        const auto it = access.constFind(QString::fromUtf8(header.mid(7)));
        // Deleting an account leaves its access tokens in the table; this check on the user is
        // what turns them away afterwards.
        if (it == access.constEnd() || !users.contains(it->userID))
            return jsonAnswer(QJsonObject{{u"code"_s, u"PGRST301"_s}, {u"message"_s, u"JWT invalid"_s}}, 401);
        // The moment of expiry itself counts as expired: a token issued at 1000 with a lifetime of
        // 3600 works at 4599 and is refused at 4600.
        if (it->expires <= now())
            return jsonAnswer(QJsonObject{{u"code"_s, u"PGRST301"_s}, {u"message"_s, u"JWT expired"_s}}, 401);
        return it->userID;
    }
};

// The handler captures `this`, so the object has to stay at one address while its server can still
// call it.
FakeAccountService::FakeAccountService() : d(std::make_unique<State>())
{
    m_server.handle("*", u"/*"_s, [this](const FakeHttpRequest& request) { return route(request); });
}

// Defined here, where State is a complete type, because destroying the owned state needs its full
// definition.
FakeAccountService::~FakeAccountService() = default;

FakeHttpServer& FakeAccountService::server() { return m_server; }
QUrl FakeAccountService::baseUrl() const { return m_server.baseUrl(); }

// Takes effect at once for tokens already issued, since expiry is compared with this clock on each
// request. Moving it forward ages a session without waiting.
void FakeAccountService::setNow(std::function<double()> now)
{
    std::lock_guard lock(d->mutex);
    d->now = std::move(now);
}

void FakeAccountService::setTokenLifetime(double seconds)
{
    std::lock_guard lock(d->mutex);
    d->lifetime = seconds;
}

// The user is confirmed from the start and can sign in without a mailed code. No checks are made
// on the address, password length or duplicates, unlike the sign-up route.
QString FakeAccountService::addUser(const QString& email, const QString& password, const QString& username)
{
    std::lock_guard lock(d->mutex);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    d->users.insert(id, {id, email, password, username, true});
    return id;
}

QJsonObject FakeAccountService::issueSession(const QString& userID)
{
    std::lock_guard lock(d->mutex);
    // The check comes first because operator[] on the hash would create an empty user for an
    // unknown id. An unknown id gives an empty object.
    return d->users.contains(userID) ? d->session(d->users[userID]) : QJsonObject();
}

bool FakeAccountService::userExists(const QString& userID) const
{
    std::lock_guard lock(d->mutex);
    return d->users.contains(userID);
}

QList<FakeAccountService::Mail> FakeAccountService::mailbox(const QString& email) const
{
    std::lock_guard lock(d->mutex);
    return d->mail.value(email);
}

// No row gives nullopt, while a row with no entries gives an empty array. A raw row that isn't an
// array also reads as an empty array here.
std::optional<QJsonArray> FakeAccountService::dictionaryRow(const QString& userID) const
{
    std::lock_guard lock(d->mutex);
    if (!d->dictionary.contains(userID)) return std::nullopt;
    return d->dictionary.value(userID).toArray();
}

void FakeAccountService::setDictionaryRow(const QString& userID, const QJsonArray& entries)
{
    // Takes no lock itself: the method it calls does, and locking twice would deadlock.
    setRawDictionaryRow(userID, entries);
}

// Accepts a value of any JSON type, which lets a test serve a malformed row that the POST route
// would refuse. The GET route returns it unchanged.
void FakeAccountService::setRawDictionaryRow(const QString& userID, const QJsonValue& entries)
{
    std::lock_guard lock(d->mutex);
    d->dictionary.insert(userID, entries);
}

// Only looks the token up; it is not spent.
bool FakeAccountService::refreshTokenValid(const QString& token) const
{
    std::lock_guard lock(d->mutex);
    return d->refresh.contains(token);
}

// The method is upper-cased because route() compares it exactly. The target matches as a prefix,
// and when several faults match, the one added first is used up first. With `times` 2, two
// matching requests get this answer and the third is handled normally; 0 never matches.
void FakeAccountService::injectFault(const QByteArray& method, const QString& target, FakeHttpAnswer answer, int times)
{
    std::lock_guard lock(d->mutex);
    d->faults.append({method.toUpper(), target, std::move(answer), times});
}

FakeHttpAnswer FakeAccountService::route(const FakeHttpRequest& request)
{
    // Held for the whole request, so a test's accessor sees the tables either before or after it,
    // never halfway through.
    std::lock_guard lock(d->mutex);
    const QString target = QString::fromUtf8(request.target);
    for (auto it = d->faults.begin(); it != d->faults.end(); ++it) {
        if (it->method == request.method && target.startsWith(it->target) && it->times > 0) {
            // Copied before the erase below, which destroys the fault that holds it.
            FakeHttpAnswer answer = it->answer;
            if (--it->times == 0) d->faults.erase(it);
            return answer;
        }
    }
    // Comes after the faults, so an injected answer is given even to a request without the key.
    if (request.headers.value("apikey") != kClientKey.toUtf8())
        return jsonAnswer(QJsonObject{{u"message"_s, u"Invalid API key"_s}}, 401);
    // A body that doesn't parse becomes an empty object, so its fields read as empty strings and
    // the routes' own checks deal with them.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString grant = request.query.queryItemValue(u"grant_type"_s);
    const QString& path = request.path;
    const QByteArray& method = request.method;

    if (method == "POST" && path == u"/auth/v1/token"_s && grant == u"password"_s) {
        const State::User* user = d->byEmail(body.value(u"email"_s).toString());
        // An unknown address and a wrong password get the same answer. That the address is
        // unconfirmed is told only once the password is right.
        if (!user || user->password != body.value(u"password"_s).toString())
            return error(400, u"invalid_credentials"_s, u"Invalid login credentials"_s);
        if (!user->confirmed) return error(400, u"email_not_confirmed"_s, u"Email not confirmed"_s);
        return jsonAnswer(d->session(*user));
    }
    if (method == "POST" && path == u"/auth/v1/token"_s && grant == u"refresh_token"_s) {
        const QString token = body.value(u"refresh_token"_s).toString();
        const QString userID = d->refresh.take(token);  // single use
        // take() gives an empty string for an unknown or spent token. The access token issued with
        // the old refresh token goes on working until it expires.
        if (userID.isEmpty() || !d->users.contains(userID))
            return error(400, u"refresh_token_not_found"_s, u"Invalid Refresh Token: Refresh Token Not Found"_s);
        return jsonAnswer(d->session(d->users[userID]));
    }
    if (method == "POST" && path == u"/rest/v1/rpc/username_available"_s) {
        const QString name = body.value(u"name"_s).toString();
        for (const State::User& user : std::as_const(d->users))
            if (user.username.compare(name, Qt::CaseInsensitive) == 0) return jsonAnswer(false);
        return jsonAnswer(true);
    }
    if (method == "POST" && path == u"/auth/v1/signup"_s) {
        const QString email = body.value(u"email"_s).toString();
        const QString password = body.value(u"password"_s).toString();
        const QString username = body.value(u"data"_s).toObject().value(u"username"_s).toString();
        if (!email.contains(u'@')) return error(400, u"email_address_invalid"_s, u"Email address is invalid"_s);
        if (password.size() < 6) return error(422, u"weak_password"_s, u"Password should be at least 6 characters"_s);
        // A taken address is answered with status 200 and no mail; the empty identities list is
        // what sets it apart from a new sign-up. This has to precede the username check, or
        // repeating a sign-up would end in the 500 below.
        if (const State::User* existing = d->byEmail(email)) {
            QJsonObject user = d->userObject(*existing);
            user.insert(u"identities"_s, QJsonArray());
            return jsonAnswer(user);
        }
        for (const State::User& user : std::as_const(d->users))
            if (user.username.compare(username, Qt::CaseInsensitive) == 0)
                return jsonAnswer(QJsonObject{{u"code"_s, 500}, {u"msg"_s, u"Database error saving new user"_s}}, 500);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        d->users.insert(id, {id, email, password, username, false});
        d->sendMail(d->users[id], u"signup"_s);
        // Returns the user without a session: password sign-in is refused until a mailed code has
        // been verified.
        return jsonAnswer(d->userObject(d->users[id]));
    }
    if (method == "POST" && path == u"/auth/v1/verify"_s) {
        const QString type = body.value(u"type"_s).toString();
        const QString email = body.value(u"email"_s).toString();
        // Any type other than recovery is looked up among the signup mails.
        const QString kind = type == u"recovery"_s ? u"recovery"_s : u"signup"_s;
        QList<Mail>& mails = d->mail[email];
        for (qsizetype i = 0; i < mails.size(); ++i) {
            if (mails[i].kind == kind && mails[i].code == body.value(u"token"_s).toString()) {
                mails.removeAt(i);  // a code works once
                State::User* user = const_cast<State::User*>(d->byEmail(email));
                // Reached when the account was deleted after the mail was sent, since deletion
                // leaves the mailbox alone. The code is used up and the answer is the 403 below.
                if (!user) break;
                // A recovery code confirms the address too, as it also came through the mailbox.
                user->confirmed = true;
                return jsonAnswer(d->session(*user));
            }
        }
        return error(403, u"otp_expired"_s, u"Token has expired or is invalid"_s);
    }
    if (method == "POST" && (path == u"/auth/v1/resend"_s || path == u"/auth/v1/recover"_s)) {
        const State::User* user = d->byEmail(body.value(u"email"_s).toString());
        if (user) d->sendMail(*user, path.endsWith(u"recover"_s) ? u"recovery"_s : u"signup"_s);
        return jsonAnswer(QJsonObject{});  // the same answer for unknown addresses
    }

    // Everything below acts for the bearer's user only.
    const auto who = d->caller(request);
    if (const auto* refused = std::get_if<FakeHttpAnswer>(&who)) return *refused;
    const QString userID = std::get<QString>(who);
    // caller() has checked that the user exists, so this lookup adds nothing to the hash. The
    // reference dies when the account is removed below; `userID` is a separate copy and remains
    // usable there.
    State::User& user = d->users[userID];

    if (path == u"/auth/v1/user"_s && method == "GET") return jsonAnswer(d->userObject(user));
    if (path == u"/auth/v1/user"_s && method == "PUT") {
        const QString password = body.value(u"password"_s).toString();
        // Tested before the length, so repeating a current password that is itself too short
        // reports same_password.
        if (password == user.password)
            return error(422, u"same_password"_s, u"New password should be different from the old password."_s);
        if (password.size() < 6) return error(422, u"weak_password"_s, u"Password should be at least 6 characters"_s);
        user.password = password;
        return jsonAnswer(d->userObject(user));
    }
    if (method == "POST" && path == u"/auth/v1/logout"_s) {
        // Ends all of the user's sessions as far as refreshing goes, not just the one that asked.
        // Access tokens already issued work until they expire.
        for (auto it = d->refresh.begin(); it != d->refresh.end();)
            it = it.value() == userID ? d->refresh.erase(it) : std::next(it);
        return FakeHttpAnswer::bytes({}, "application/json", 204);
    }
    if (method == "POST" && path == u"/rest/v1/rpc/delete_my_account"_s) {
        d->users.remove(userID);
        d->dictionary.remove(userID);
        for (auto it = d->refresh.begin(); it != d->refresh.end();)
            it = it.value() == userID ? d->refresh.erase(it) : std::next(it);
        return jsonAnswer(QJsonValue::Null);
    }
    // Row rules: only the caller's own rows, whatever the filter asks for.
    const auto filtered = [&](const QString& column) {
        const QString filter = request.query.queryItemValue(column, QUrl::FullyDecoded);
        // A filter naming another user isn't an error: the routes below answer it with an empty
        // array, as if no row matched.
        return filter.isEmpty() || filter == u"eq."_s + userID;
    };
    if (method == "GET" && path == u"/rest/v1/profiles"_s) {
        if (user.username.isEmpty() || !filtered(u"id"_s)) return jsonAnswer(QJsonArray());
        return jsonAnswer(QJsonArray{QJsonObject{{u"username"_s, user.username}}});
    }
    if (method == "GET" && path == u"/rest/v1/user_dictionary"_s) {
        if (!d->dictionary.contains(userID) || !filtered(u"user_id"_s)) return jsonAnswer(QJsonArray());
        return jsonAnswer(QJsonArray{QJsonObject{{u"entries"_s, d->dictionary.value(userID)}}});
    }
    if (method == "POST" && path == u"/rest/v1/user_dictionary"_s) {
        // A missing user_id reads as an empty string and is refused here as well.
        if (body.value(u"user_id"_s).toString() != userID)
            return jsonAnswer(QJsonObject{{u"code"_s, u"42501"_s},
                                          {u"message"_s, u"new row violates row-level security policy"_s}},
                              403);
        if (!body.value(u"entries"_s).isArray())
            return jsonAnswer(QJsonObject{{u"code"_s, u"22P02"_s}, {u"message"_s, u"invalid entries"_s}}, 400);
        // Replaces the whole row when one exists; entries are not merged.
        d->dictionary.insert(userID, body.value(u"entries"_s));
        return FakeHttpAnswer::bytes({}, "application/json", 201);
    }
    // Reached only with a valid bearer token: an unknown path without one gets the 401 above, not
    // this 404.
    return jsonAnswer(QJsonObject{{u"message"_s, u"no such route"_s}}, 404);
}

}  // namespace tolveramin
