/*
 * Plays a cloud chat model over loopback HTTP, in one of two wire formats fixed at construction.
 * The constructor registers a single POST route; each request there passes the key check, then a
 * raw answer if one is set, and otherwise its body is decoded, handed to the reply function and
 * the text wrapped in the format's JSON. The test's setters and the server's threads share the
 * reply, raw answer and token counts under one mutex. What was asked is not stored here but
 * decoded again from the server's own record.
 */
#pragma once

#include "fakes/fake_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <functional>

namespace tolveramin {

// A loopback stand-in for a cloud chat model, answering as the documented API does:
// Gemini "POST /v1beta/models/<model>:generateContent" (key in "x-goog-api-key") or OpenAI
// "POST /v1/chat/completions" (key as "Authorization: Bearer …"). A wrong key gets the
// service's own error reply; otherwise `reply` decides the answer text (by default the
// fixed `text`). Point ServiceHosts at baseUrl() ("gemini" or "openai").
class FakeChatService {
public:
    // Decides four things that must stay in step: the route's path, the header that carries the
    // key, where decode() looks for the texts, and the shape of the answer.
    enum class Kind { Gemini, OpenAI };

    // What one request carried, decoded from the body.
    struct Asked {
        QString system;
        QString prompt;
        // The whole request, for checks on fields other than the two texts; empty when the body is
        // not a JSON object.
        QJsonObject body;
    };

    explicit FakeChatService(Kind kind, QString key = QStringLiteral("test-key")) : m_kind(kind), m_key(std::move(key))
    {
        // The handler keeps `this`, so the object has to stay at one address for as long as the
        // server runs.
        m_server.handle("POST", path(), [this](const FakeHttpRequest& request) { return answer(request); });
    }

    [[nodiscard]] QString serviceId() const
    {
        return m_kind == Kind::Gemini ? QStringLiteral("gemini") : QStringLiteral("openai");
    }
    [[nodiscard]] QUrl baseUrl() const { return m_server.baseUrl(); }
    [[nodiscard]] QString path() const
    {
        // Gemini names the model in the path, so the route is tied to this one; OpenAI names it in
        // the body, which answer() does not check.
        return m_kind == Kind::Gemini ? QStringLiteral("/v1beta/models/gemini-flash-lite-latest:generateContent")
                                      : QStringLiteral("/v1/chat/completions");
    }
    FakeHttpServer& server() { return m_server; }

    // The answer text for every request (replaced by `setReply`).
    void setText(const QString& text)
    {
        // Captures the text by value because the function runs later, when the caller's string may
        // be gone.
        setReply([text](const Asked&) { return text; });
    }
    void setReply(std::function<QString(const Asked&)> reply)
    {
        // A request that has already copied the old function still finishes with it; the new one
        // applies from the next copy on.
        QMutexLocker lock(&m_mutex);
        m_reply = std::move(reply);
    }
    // Token counts of the answers.
    void setUsage(int input, int output)
    {
        // Both counts change under one lock, so no answer pairs a new input count with an old
        // output count.
        QMutexLocker lock(&m_mutex);
        m_input = input;
        m_output = output;
    }
    // Every request gets this reply instead (a status, a malformed body…).
    void setRawAnswer(std::optional<FakeHttpAnswer> raw)
    {
        QMutexLocker lock(&m_mutex);
        // std::nullopt brings the normal replies back. The key check comes first, so a wrong key
        // still gets the key error.
        m_raw = std::move(raw);
    }

    [[nodiscard]] QList<Asked> asked() const
    {
        QList<Asked> out;
        // Looks only at the bodies, not at the key or at what was answered.
        for (const FakeHttpRequest& r : m_server.requests()) out.append(decode(r.body));
        return out;
    }
    [[nodiscard]] qsizetype requestCount() const { return m_server.requestCount(); }

    // The documented answer bodies.
    static QByteArray geminiAnswer(const QString& text, int input, int output)
    {
        // The text sits at candidates[0].content.parts[0].text. The total is computed, so the
        // default counts 12 and 5 give 17.
        const QJsonObject answer{
            {QStringLiteral("candidates"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("content"),
                  QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}},
                              {QStringLiteral("role"), QStringLiteral("model")}}},
                 {QStringLiteral("finishReason"), QStringLiteral("STOP")},
                 {QStringLiteral("index"), 0}}}},
            {QStringLiteral("usageMetadata"),
             QJsonObject{{QStringLiteral("promptTokenCount"), input},
                         {QStringLiteral("candidatesTokenCount"), output},
                         {QStringLiteral("totalTokenCount"), input + output}}},
            {QStringLiteral("modelVersion"), QStringLiteral("gemini-flash-lite-latest")},
        };
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    static QByteArray openAIAnswer(const QString& text, int input, int output)
    {
        // The text sits at choices[0].message.content. "refusal" and "logprobs" are present as
        // explicit nulls, so a client has to accept null there and not just a missing field.
        const QJsonObject answer{
            {QStringLiteral("id"), QStringLiteral("chatcmpl-fake")},
            {QStringLiteral("object"), QStringLiteral("chat.completion")},
            {QStringLiteral("created"), 1777914201},
            {QStringLiteral("model"), QStringLiteral("gpt-4.1-mini-2025-04-14")},
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("index"), 0},
                 {QStringLiteral("message"),
                  QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), text},
                              {QStringLiteral("refusal"), QJsonValue::Null}}},
                 {QStringLiteral("logprobs"), QJsonValue::Null},
                 {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
            {QStringLiteral("usage"),
             QJsonObject{{QStringLiteral("prompt_tokens"), input},
                         {QStringLiteral("completion_tokens"), output},
                         {QStringLiteral("total_tokens"), input + output}}},
        };
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }

private:
    Asked decode(const QByteArray& body) const
    {
        // A body that does not parse yields an empty object, and the lookups below then give empty
        // strings instead of failing.
        const QJsonObject o = QJsonDocument::fromJson(body).object();
        Asked asked{{}, {}, o};
        if (m_kind == Kind::Gemini) {
            asked.system = o[QStringLiteral("systemInstruction")][QStringLiteral("parts")][0][QStringLiteral("text")].toString();
            asked.prompt = o[QStringLiteral("contents")][0][QStringLiteral("parts")][0][QStringLiteral("text")].toString();
        } else {
            // Goes by position, not by "role": a request with a single user message shows its text
            // as `system` and leaves `prompt` empty.
            asked.system = o[QStringLiteral("messages")][0][QStringLiteral("content")].toString();
            asked.prompt = o[QStringLiteral("messages")][1][QStringLiteral("content")].toString();
        }
        return asked;
    }

    FakeHttpAnswer answer(const FakeHttpRequest& request)
    {
        std::function<QString(const Asked&)> reply;
        std::optional<FakeHttpAnswer> raw;
        int input = 0;
        int output = 0;
        {
            // Copies the settings and releases the lock before the reply function runs. QMutex is
            // not recursive, so a reply that calls setText() or setUsage() would deadlock if the
            // lock were still held; such a change shows from the next request on.
            QMutexLocker lock(&m_mutex);
            reply = m_reply;
            raw = m_raw;
            input = m_input;
            output = m_output;
        }
        // A bad key is a 400 here, not a 401, so the API_KEY_INVALID reason in the body is what
        // tells it apart from other invalid arguments.
        if (m_kind == Kind::Gemini && request.headers.value("x-goog-api-key") != m_key.toUtf8())
            return FakeHttpAnswer::json(
                R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT",)"
                R"("details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"API_KEY_INVALID","domain":"googleapis.com"}]}})",
                400);
        // Compares the whole header value: with the default key it must be exactly "Bearer
        // test-key".
        if (m_kind == Kind::OpenAI && request.headers.value("Authorization") != "Bearer " + m_key.toUtf8())
            return FakeHttpAnswer::json(
                R"({"error":{"message":"Incorrect API key provided.","type":"invalid_request_error","param":null,"code":"invalid_api_key"}})",
                401);
        if (raw) return *raw;
        // With no reply function set, the answer is still well formed but its text is empty.
        const QString text = reply ? reply(decode(request.body)) : QString();
        return FakeHttpAnswer::json(m_kind == Kind::Gemini ? geminiAnswer(text, input, output)
                                                           : openAIAnswer(text, input, output));
    }

    // Kind and key never change after construction, so the server's threads read them without the
    // lock.
    const Kind m_kind;
    const QString m_key;
    mutable QMutex m_mutex;
    std::function<QString(const Asked&)> m_reply;
    std::optional<FakeHttpAnswer> m_raw;
    int m_input = 12;
    int m_output = 5;
    FakeHttpServer m_server;  // last: its threads stop before the members above go
};

}  // namespace tolveramin
