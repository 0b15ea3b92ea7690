#pragma once

#include "core/cancel_token.h"
#include "core/http_client.h"
#include "core/result.h"
#include "speech/voice_provider.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace tolveramin {

// One chat request to a cloud language model with the user's own key: a system text that
// fixes the task and one user message, no conversation. Gemini is "generateContent" of
// "gemini-flash-lite-latest"; OpenAI is chat completions of "gpt-4.1-mini"; both at
// temperature 0.3. The hosts come from ServiceHosts ("gemini", "openai"), and the key is sent
// only there.
//
// The answer is returned as the model wrote it (not trimmed, maybe empty); callers judge it.
// Failures: the HTTP client's own (unreachable, timed out, cancelled); a status outside
// 200–299 with checkServiceReply's message; a body that is not the documented answer form
// (ServiceUnreachable, "<service>: непонятный ответ сервиса."). Nothing is retried or logged.
//
// Every decoded answer is counted with its token numbers (0 for a missing count) through the
// usage recorder. The coroutines run on the calling thread and use its HttpClient; calls
// share no state and may run at once.
namespace AIChat {

// The usage meter's hook; the application installs it once. Callable from any thread; the
// recorder itself must return at once.
using UsageRecorder = std::function<void(VoiceProvider provider, qint64 input, qint64 output)>;
void setUsageRecorder(UsageRecorder recorder);

// The requests as sent: for tests and for callers that want to look before sending.
// `timeoutSeconds` bounds both the silence and the whole exchange.
[[nodiscard]] HttpRequest geminiRequest(const QString& system, const QString& prompt,
                                        const QString& apiKey, double timeoutSeconds);
[[nodiscard]] HttpRequest openAIRequest(const QString& system, const QString& prompt,
                                        const QString& apiKey, double timeoutSeconds);

QCoro::Task<Result<QString>> gemini(QString system, QString prompt, QString apiKey,
                                    double timeoutSeconds, CancelToken cancel = {});
QCoro::Task<Result<QString>> openAI(QString system, QString prompt, QString apiKey,
                                    double timeoutSeconds, CancelToken cancel = {});

// Gemini for a resolved Gemini choice, OpenAI for any other.
QCoro::Task<Result<QString>> ask(TranslatorChoice engine, QString system, QString prompt,
                                 QString apiKey, double timeoutSeconds, CancelToken cancel = {});

}  // namespace AIChat
}  // namespace tolveramin
