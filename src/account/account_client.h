#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

namespace tolveramin {

class HttpClient;

// One answer of the account service.
struct AccountReply {
    bool ok = false;   // status 200 to 299
    int status = 0;    // 0 without an HTTP answer
    std::optional<QJsonValue> json;  // the body as JSON (fragments too); none when empty or not JSON
    bool net = false;  // failed in transport: no connection, time-out, cancelled, refused address

    // The body when it is an object, else an empty object.
    [[nodiscard]] QJsonObject object() const;
};

// The client of the hosted account service: authentication under "/auth/v1", tables and remote
// procedures under "/rest/v1". Its origin is the "account" row of ServiceHosts, which comes from
// the settings; the public client key goes with every request, and the HTTP client refuses to
// send it anywhere but that origin. No request is retried or sent twice.
//
// Main thread; requests never throw. Nothing here logs: tokens, passwords and e-mail addresses
// travel only in request bodies and headers.
class AccountClient {
public:
    AccountClient(HttpClient& http, QString clientKey);

    // The link address the service's e-mails lead back to, and the query that names it.
    static inline const QString kLinkAddress = QStringLiteral("tolveramin://auth");
    [[nodiscard]] static QString redirectQuery();  // "?redirect_to=tolveramin%3A%2F%2Fauth"

    // Whether an origin and a client key are set: without them the account does nothing.
    [[nodiscard]] bool configured() const;

    struct Request {
        QString pathAndQuery;  // starts with "/"
        QByteArray method;
        std::optional<QJsonValue> body;  // an object or an array, sent as compact JSON
        QString bearer;        // the session's access token; empty: the public client key
        QString prefer;        // the "Prefer" header, when not empty
    };
    // One request.
    QCoro::Task<AccountReply> send(Request request);
    // The same from its parts. (Not a coroutine itself: the compiler's coroutines mishandle
    // arguments that are converted on the way in, so each request reaches send() as one value.)
    QCoro::Task<AccountReply> api(const QString& pathAndQuery, const QByteArray& method,
                                  const std::optional<QJsonValue>& body, const QString& bearer,
                                  const QString& prefer = {});

    // The service's routes, each in its exact form.
    QCoro::Task<AccountReply> signInWithPassword(QString email, QString password);
    QCoro::Task<AccountReply> refreshSession(QString refreshToken);
    QCoro::Task<AccountReply> usernameAvailable(QString name);
    QCoro::Task<AccountReply> signUp(QString email, QString password, QString username);
    // `type` is "email" for a sign-up code, "recovery" for a password reset code.
    QCoro::Task<AccountReply> verify(QString type, QString email, QString code);
    QCoro::Task<AccountReply> resendSignUpCode(QString email);
    QCoro::Task<AccountReply> requestRecovery(QString email);
    QCoro::Task<AccountReply> setPassword(QString accessToken, QString password);
    QCoro::Task<AccountReply> fetchUser(QString accessToken);
    QCoro::Task<AccountReply> logout(QString accessToken);
    QCoro::Task<AccountReply> deleteMyAccount(QString accessToken);
    // Reads name the user's id besides the token, so a service whose row rules let more
    // through still answers with this user's row only.
    QCoro::Task<AccountReply> profile(QString accessToken, QString userID);
    QCoro::Task<AccountReply> downloadDictionary(QString accessToken, QString userID);
    QCoro::Task<AccountReply> uploadDictionary(QString accessToken, QString userID, QJsonArray entries);

    // The Russian message for an error reply of the service (through L10n::tr).
    [[nodiscard]] static QString why(const QJsonObject& error);
    [[nodiscard]] static QString noConnectionText();

    // 20 s by default; tests shorten it.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    HttpClient& m_http;
    QString m_clientKey;
    std::chrono::milliseconds m_timeout{20'000};
};

}  // namespace tolveramin
