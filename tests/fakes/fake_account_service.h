#pragma once

#include "fakes/fake_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

// A stand-in for the hosted account service on 127.0.0.1 that keeps real state: users with a
// mailbox of codes and "tolveramin://auth" links, single-use refresh tokens that rotate, access
// tokens with a lifetime the test sets, profile and dictionary rows that only their owner may
// read or write, the two remote procedures, faults injected per route, and (through server())
// a record of every request.
//
// Every route asks for the client key in "apikey". Thread-safe: the server's threads answer
// while the test reads and changes the state.
class FakeAccountService {
public:
    static inline const QString kClientKey = QStringLiteral("fake-public-client-key");

    struct Mail {
        QString kind;  // "signup" or "recovery"
        QString code;  // six digits
        QString link;  // "tolveramin://auth#access_token=…&refresh_token=…&type=…"
    };

    FakeAccountService();
    ~FakeAccountService();

    [[nodiscard]] FakeHttpServer& server();
    [[nodiscard]] QUrl baseUrl() const;

    // Seconds since 1970 as the service sees them; the system clock unless set.
    void setNow(std::function<double()> now);
    // How long each new access token lasts (3600 s unless set).
    void setTokenLifetime(double seconds);

    // A confirmed user; returns the user's id.
    QString addUser(const QString& email, const QString& password, const QString& username);
    // A fresh token reply for the user, as a sign-in gives it (access token, refresh token,
    // "expires_in", "expires_at", "user").
    QJsonObject issueSession(const QString& userID);
    [[nodiscard]] bool userExists(const QString& userID) const;

    [[nodiscard]] QList<Mail> mailbox(const QString& email) const;
    [[nodiscard]] std::optional<QJsonArray> dictionaryRow(const QString& userID) const;
    void setDictionaryRow(const QString& userID, const QJsonArray& entries);
    // A row whose "entries" is stored as given (to try replies that cannot be read).
    void setRawDictionaryRow(const QString& userID, const QJsonValue& entries);
    [[nodiscard]] bool refreshTokenValid(const QString& token) const;

    // The next `times` requests whose method matches and whose target starts with `target`
    // ("/auth/v1/token?grant_type=refresh_token") get `answer` instead of the service's own.
    void injectFault(const QByteArray& method, const QString& target, FakeHttpAnswer answer, int times = 1);

private:
    struct State;
    FakeHttpAnswer route(const FakeHttpRequest& request);
    std::unique_ptr<State> d;
    FakeHttpServer m_server;
};

}  // namespace tolveramin
