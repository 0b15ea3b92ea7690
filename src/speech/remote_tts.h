#pragma once

#include "core/http_client.h"
#include "core/result.h"
#include "speech/speech_job.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tolveramin {

// Cloud speech for one line. OpenAI's and ElevenLabs' speech endpoints are spoken to here;
// Azure, Gemini, Cartesia and MiniMax go to the cloud voices folder through `others`, which
// the application sets. The services' hosts come from ServiceHosts (tests point them at
// loopback fakes) and each key is sent only to its own service.
//
// Errors are Failures whose userText is the Russian message to show as it is (the speech
// error of every service); transport failures of the HTTP client pass through unchanged.
// synthesize() runs on the thread that calls it (the main thread) and keeps no state, so
// several lines may be in flight at once.
class RemoteTTS {
public:
    // The synthesis of the other cloud services: the job, its key and its voice.
    using CloudSynthesis =
        std::function<QCoro::Task<Result<QByteArray>>(SpeechJob job, QString key, QString voice)>;

    explicit RemoteTTS(CloudSynthesis others = {});

    // The encoded audio of the line (MP3 from the two services spoken to here).
    QCoro::Task<Result<QByteArray>> synthesize(SpeechJob job) const;

    // The one check of every cloud reply: a status outside 200…299 is a Failure with the fixed
    // message for it, prefixed by `service` ("OpenAI", "ElevenLabs", "Azure" …).
    [[nodiscard]] static Result<void> check(int status, const QByteArray& body, const QString& service);

    // The requests, as sent.
    [[nodiscard]] static Result<HttpRequest> openAIRequest(const SpeechJob& job);
    [[nodiscard]] static Result<HttpRequest> elevenLabsRequest(const SpeechJob& job);
    [[nodiscard]] static QString openAIInstructions(const SpeechJob& job);
    [[nodiscard]] static QJsonObject elevenLabsVoiceSettings(const SpeechJob& job);
    // 0.7 … 1.2 from the job's rate (0.35 gives 0.7, 0.62 gives 1.2).
    [[nodiscard]] static double elevenLabsSpeed(float rate);
    // ElevenLabs voice ids are letters, digits, "_" and "-"; anything else never reaches a path.
    [[nodiscard]] static bool isValidElevenLabsVoice(const QString& id);

    // A reply body is read whole only when it is good; an error body up to this size.
    static constexpr qsizetype kErrorBodyLimit = 4096;
    // Sends a request whose reply passes check() with `service`; the good body is returned.
    static QCoro::Task<Result<QByteArray>> fetch(HttpRequest request, QString service);

private:
    CloudSynthesis m_others;
};

// A speech error: the message is shown to the user as it is.
[[nodiscard]] Failure speechError(const QString& message, FailureKind kind = FailureKind::InvalidInput,
                                  const QString& logText = {});

}  // namespace tolveramin
