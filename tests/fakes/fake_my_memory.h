#pragma once

#include "fakes/fake_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <functional>

namespace tolveramin {

// A loopback stand-in for the MyMemory web translation service: "GET /get?q=…&langpair=ru|uk"
// answered as the service does ({"responseData":{"translatedText","match"},"quotaFinished",
// "responseDetails","responseStatus",…}). By default the translation is "uk: " + q. Point
// ServiceHosts "mymemory" at baseUrl().
class FakeMyMemory {
public:
    FakeMyMemory()
    {
        m_server.handle("GET", QStringLiteral("/get"), [this](const FakeHttpRequest& request) {
            std::function<FakeHttpAnswer(const QString&)> reply;
            {
                QMutexLocker lock(&m_mutex);
                reply = m_reply;
            }
            const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            return reply ? reply(q) : translation(QStringLiteral("uk: ") + q);
        });
    }

    [[nodiscard]] QUrl baseUrl() const { return m_server.baseUrl(); }
    FakeHttpServer& server() { return m_server; }

    void setReply(std::function<FakeHttpAnswer(const QString& q)> reply)
    {
        QMutexLocker lock(&m_mutex);
        m_reply = std::move(reply);
    }

    // The service's answer bodies.
    static FakeHttpAnswer translation(const QString& text)
    {
        return reply(text, 200, false, 200);
    }
    // What the service sends once the free daily quota is used up.
    static FakeHttpAnswer quotaWarning(int httpStatus = 200)
    {
        return reply(QStringLiteral("MYMEMORY WARNING: YOU USED ALL AVAILABLE FREE TRANSLATIONS FOR TODAY. NEXT "
                                    "AVAILABLE IN  10 HOURS 20 MINUTES 55 SECONDS VISIT "
                                    "HTTPS://MYMEMORY.TRANSLATED.NET/DOC/USAGELIMITS.PHP TO TRANSLATE MORE"),
                     429, true, httpStatus);
    }
    static FakeHttpAnswer reply(const QString& text, const QJsonValue& replyStatus, bool quotaFinished, int httpStatus)
    {
        const QJsonObject body{
            {QStringLiteral("responseData"),
             QJsonObject{{QStringLiteral("translatedText"), text}, {QStringLiteral("match"), 0.85}}},
            {QStringLiteral("quotaFinished"), quotaFinished},
            {QStringLiteral("mtLangSupported"), QJsonValue::Null},
            {QStringLiteral("responseDetails"), QString()},
            {QStringLiteral("responseStatus"), replyStatus},
            {QStringLiteral("responderId"), QJsonValue::Null},
            {QStringLiteral("exception_code"), QJsonValue::Null},
        };
        return FakeHttpAnswer::json(QJsonDocument(body).toJson(QJsonDocument::Compact), httpStatus);
    }

private:
    QMutex m_mutex;
    std::function<FakeHttpAnswer(const QString&)> m_reply;
    FakeHttpServer m_server;  // last: its threads stop before the members above go
};

}  // namespace tolveramin
