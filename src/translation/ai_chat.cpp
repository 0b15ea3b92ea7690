/*
 * Sends one system text and one user message to Gemini or OpenAI and returns the text of the
 * answer. ask() picks the engine, gemini() or openAI() builds the request, and exchange() sends
 * it, checks the status and hands the body to the reader of that service. The reader takes the
 * token counts and the text out of the JSON and reports the counts through record() before it
 * returns. The installed usage recorder is the state that calls have in common here, and a mutex
 * guards it.
 */
#include "translation/ai_chat.h"

#include "core/service_hosts.h"
#include "translation/service_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <optional>

namespace tolveramin::AIChat {
namespace {

// `lock` must be held for every read or write of `recorder`, since setUsageRecorder() may run on
// another thread.
struct Recorder {
    std::mutex lock;
    UsageRecorder recorder;
};

Recorder& recorder()
{
    static Recorder r;
    return r;
}

// Copies the function under the lock and calls it after the lock is released. A slow recorder
// therefore holds up no other call, and one that itself calls setUsageRecorder() does not
// deadlock. It also means that a replaced recorder may still get a call already under way. With
// none installed nothing is counted.
void record(VoiceProvider provider, qint64 input, qint64 output)
{
    UsageRecorder copy;
    {
        std::lock_guard guard(recorder().lock);
        copy = recorder().recorder;
    }
    if (copy) copy(provider, input, output);
}

// Fractions of a millisecond are cut off: 2.5 gives 2500 ms, 0.0004 gives 0.
std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::milliseconds(qint64(seconds * 1000.0));
}

// Both time limits get the same value, so a server that keeps sending slowly is still cut off at
// the total. `keyService` is the same name that the two builders pass to ServiceHosts::url().
HttpRequest jsonPost(const QUrl& url, const QJsonObject& body, double timeoutSeconds, const char* keyService)
{
    HttpRequest request = HttpRequest::post(url, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                            "application/json");
    request.transferTimeout = milliseconds(timeoutSeconds);
    request.totalTimeout = milliseconds(timeoutSeconds);
    request.keyService = QString::fromLatin1(keyService);
    return request;
}

// The first text is worded for the user; the second names the part of the answer that did not fit,
// as in "gemini: undecodable answer: candidates".
Failure undecodable(const QString& service, const QString& why)
{
    return Failure{FailureKind::ServiceUnreachable, service + QStringLiteral(": непонятный ответ сервиса."),
                   QStringLiteral("%1: undecodable answer: %2").arg(service.toLower(), why)};
}

// A whole number where the answer form has one; absent is 0, any other type fails.
std::optional<qint64> count(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) return 0;
    // A number sent as a string, "12", ends here, and the reader then refuses the whole answer. A
    // fraction is cut: 12.7 counts as 12.
    if (!v.isDouble()) return std::nullopt;
    return qint64(v.toDouble());
}

// Missing parts are tolerated and parts of a wrong type mostly refused: a body of {} is a success
// with empty text and 0 tokens, while "candidates" as a string fails.
Result<QString> readGemini(const QByteArray& body)
{
    const QString service = QStringLiteral("Gemini");
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) return undecodable(service, QStringLiteral("not a JSON object"));
    const QJsonObject answer = document.object();

    qint64 input = 0;
    qint64 output = 0;
    const QJsonValue usage = answer.value(QStringLiteral("usageMetadata"));
    if (!usage.isUndefined() && !usage.isNull()) {
        if (!usage.isObject()) return undecodable(service, QStringLiteral("usageMetadata"));
        const auto in = count(usage.toObject(), QStringLiteral("promptTokenCount"));
        const auto out = count(usage.toObject(), QStringLiteral("candidatesTokenCount"));
        if (!in || !out) return undecodable(service, QStringLiteral("token counts"));
        input = *in;
        output = *out;
    }

    QString text;
    const QJsonValue candidates = answer.value(QStringLiteral("candidates"));
    if (!candidates.isUndefined() && !candidates.isNull()) {
        if (!candidates.isArray()) return undecodable(service, QStringLiteral("candidates"));
        const QJsonArray list = candidates.toArray();
        if (!list.isEmpty()) {
            // toObject() and toArray() give empty values for a missing or different type, so a
            // candidate without content simply adds no text.
            const QJsonObject content = list.first().toObject().value(QStringLiteral("content")).toObject();
            for (const QJsonValue& part : content.value(QStringLiteral("parts")).toArray()) {
                const QJsonValue piece = part.toObject().value(QStringLiteral("text"));
                // The parts are joined without a separator, so "При" and "вет" give "Привет";
                // parts without a text string are passed over.
                if (piece.isString()) text += piece.toString();
            }
        }
    }
    // Stands after the last failure exit, so a refused answer is never counted, while an empty one
    // is.
    record(VoiceProvider::Gemini, input, output);
    return text;
}

// Stricter than readGemini(): "choices" must be present as an array, though it may be empty, which
// gives empty text.
Result<QString> readOpenAI(const QByteArray& body)
{
    const QString service = QStringLiteral("OpenAI");
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) return undecodable(service, QStringLiteral("not a JSON object"));
    const QJsonObject answer = document.object();
    const QJsonValue choices = answer.value(QStringLiteral("choices"));
    if (!choices.isArray()) return undecodable(service, QStringLiteral("no choices"));
    // Checks the whole list although the text comes from the first choice alone; one malformed
    // choice makes the answer undecodable.
    for (const QJsonValue& choice : choices.toArray())
        if (!choice.toObject().value(QStringLiteral("message")).isObject())
            return undecodable(service, QStringLiteral("a choice without message"));

    qint64 input = 0;
    qint64 output = 0;
    const QJsonValue usage = answer.value(QStringLiteral("usage"));
    if (!usage.isUndefined() && !usage.isNull()) {
        if (!usage.isObject()) return undecodable(service, QStringLiteral("usage"));
        const auto in = count(usage.toObject(), QStringLiteral("prompt_tokens"));
        const auto out = count(usage.toObject(), QStringLiteral("completion_tokens"));
        if (!in || !out) return undecodable(service, QStringLiteral("token counts"));
        input = *in;
        output = *out;
    }

    QString text;
    const QJsonArray list = choices.toArray();
    if (!list.isEmpty()) {
        const QJsonValue content =
            list.first().toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
        // A null or absent content passes and becomes empty text through toString(); a list or an
        // object fails.
        if (!content.isUndefined() && !content.isNull() && !content.isString())
            return undecodable(service, QStringLiteral("content"));
        text = content.toString();
    }
    record(VoiceProvider::OpenAI, input, output);
    return text;
}

// The request, the service name and the token are taken by value because the coroutine frame must
// own them while the call is suspended. `read` is a plain function that runs after the reply is
// complete.
QCoro::Task<Result<QString>> exchange(HttpRequest request, QString service,
                                      Result<QString> (*read)(const QByteArray&), CancelToken cancel)
{
    Result<HttpResponse> reply = co_await HttpClient::shared().send(std::move(request), std::move(cancel));
    if (!reply.ok()) co_return reply.failure();
    // The status comes before the decoding, so the body of an error reply never reaches `read` and
    // is not counted as usage.
    if (Result<void> status = checkServiceReply(*reply, service); !status.ok()) co_return status.failure();
    co_return read(reply->body);
}

}  // namespace

// Replaces the earlier recorder; an empty function turns the counting off.
void setUsageRecorder(UsageRecorder r)
{
    std::lock_guard guard(recorder().lock);
    recorder().recorder = std::move(r);
}

// The system text travels in its own field, apart from the single user turn in "contents".
HttpRequest geminiRequest(const QString& system, const QString& prompt, const QString& apiKey,
                          double timeoutSeconds)
{
    const QJsonObject body{
        {QStringLiteral("systemInstruction"),
         QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), system}}}}}},
        {QStringLiteral("contents"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), prompt}}}}}}},
        {QStringLiteral("generationConfig"), QJsonObject{{QStringLiteral("temperature"), 0.3}}},
    };
    HttpRequest request = jsonPost(
        ServiceHosts::url(QStringLiteral("gemini"),
                          QStringLiteral("/v1beta/models/gemini-flash-lite-latest:generateContent")),
        body, timeoutSeconds, "gemini");
    // The key goes into a header, which keeps it out of the URL.
    request.headers.set("x-goog-api-key", apiKey.toUtf8());
    return request;
}

// Here the system text is the first entry of the message list and the user text the second, told
// apart by their role.
HttpRequest openAIRequest(const QString& system, const QString& prompt, const QString& apiKey,
                          double timeoutSeconds)
{
    const QJsonObject body{
        {QStringLiteral("model"), QStringLiteral("gpt-4.1-mini")},
        {QStringLiteral("temperature"), 0.3},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                {QStringLiteral("content"), system}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), prompt}}}},
    };
    HttpRequest request = jsonPost(ServiceHosts::url(QStringLiteral("openai"), QStringLiteral("/v1/chat/completions")),
                                   body, timeoutSeconds, "openai");
    request.headers.set("Authorization", "Bearer " + apiKey.toUtf8());
    return request;
}

QCoro::Task<Result<QString>> gemini(QString system, QString prompt, QString apiKey, double timeoutSeconds,
                                    CancelToken cancel)
{
    co_return co_await exchange(geminiRequest(system, prompt, apiKey, timeoutSeconds), QStringLiteral("Gemini"),
                                &readGemini, std::move(cancel));
}

QCoro::Task<Result<QString>> openAI(QString system, QString prompt, QString apiKey, double timeoutSeconds,
                                    CancelToken cancel)
{
    co_return co_await exchange(openAIRequest(system, prompt, apiKey, timeoutSeconds), QStringLiteral("OpenAI"),
                                &readOpenAI, std::move(cancel));
}

// The caller must settle the engine first and pass the key that belongs to it: a choice such as
// Auto goes to OpenAI with whatever key was given.
QCoro::Task<Result<QString>> ask(TranslatorChoice engine, QString system, QString prompt, QString apiKey,
                                 double timeoutSeconds, CancelToken cancel)
{
    if (engine == TranslatorChoice::Gemini)
        co_return co_await gemini(std::move(system), std::move(prompt), std::move(apiKey), timeoutSeconds,
                                  std::move(cancel));
    co_return co_await openAI(std::move(system), std::move(prompt), std::move(apiKey), timeoutSeconds,
                              std::move(cancel));
}

}  // namespace tolveramin::AIChat
