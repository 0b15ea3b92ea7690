#pragma once

#include "core/http_client.h"
#include "core/result.h"
#include "speech/speech_job.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tolveramin {

class GeminiSpeech;

// Speech of one line by Azure, Gemini, Cartesia or MiniMax on the user's own key: the
// synthesis behind RemoteTTS for these four services. Each call returns one complete audio
// file held in memory that the speaking engine plays as it is: Azure MP3 (24 kHz mono),
// Gemini WAV (see GeminiSpeech), Cartesia WAV (16-bit, 44.1 kHz, as the service sends it),
// MiniMax MP3 (32 kHz mono).
//
// One request per line, no retry (Gemini's model fallback aside). Every request names its
// service in `keyService`, so the key cannot go to any other host; the addresses come from
// ServiceHosts. Failures are speech errors whose userText is the Russian message to show;
// the HTTP client's transport failures pass through unchanged.
//
// Stateless apart from the Gemini model list, which lives in the GeminiSpeech it is given.
// Runs on the thread that awaits it (the main thread), several lines at once.
class CloudSynth {
public:
    explicit CloudSynth(GeminiSpeech& gemini);

    // By the job's provider; another provider is refused.
    QCoro::Task<Result<QByteArray>> synthesize(SpeechJob job, QString key, QString voice) const;

    static QCoro::Task<Result<QByteArray>> azure(SpeechJob job, QString key, QString voice);
    // Through the model list of the GeminiSpeech given at construction.
    QCoro::Task<Result<QByteArray>> gemini(SpeechJob job, QString key, QString voice) const;
    static QCoro::Task<Result<QByteArray>> cartesia(SpeechJob job, QString key, QString voice);
    static QCoro::Task<Result<QByteArray>> miniMax(SpeechJob job, QString key, QString voice);

    // r / 0.48 in double precision from the float rate, clamped to 0.7 … 1.4 (0.48 is the
    // normal pace). Azure, Cartesia and MiniMax speak at this factor.
    [[nodiscard]] static double speedFactor(float rate);

    // Azure's prosody in percent: the speed factor as a rate, plus the emotion's share when
    // the job uses emotion (the sum is not clamped again).
    struct Prosody {
        double rate = 0, pitch = 0, volume = 0;
    };
    [[nodiscard]] static Prosody azureProsody(const SpeechJob& job);
    // "%+.0f%%": +0%, -30%, +12%.
    [[nodiscard]] static QString percent(double value);
    // The five XML characters as entities, "&" first.
    [[nodiscard]] static QString xmlEscaped(QString text);
    // The SSML document of the line, on one line, attribute values in single quotes; an
    // ellipsis inside the line is followed by a 250 ms pause.
    [[nodiscard]] static QString azureSsml(const SpeechJob& job, const QString& voice);
    // The region setting trimmed and lower-cased; empty when nothing usable is left: only
    // ASCII letters and digits may form the first label of the service's host.
    [[nodiscard]] static QString azureRegion(const QString& setting);

    // The requests, as sent.
    [[nodiscard]] static Result<HttpRequest> azureRequest(const SpeechJob& job, const QString& key, const QString& voice);
    [[nodiscard]] static QJsonObject cartesiaBody(const SpeechJob& job, const QString& voice);
    [[nodiscard]] static Result<HttpRequest> cartesiaRequest(const SpeechJob& job, const QString& key,
                                                             const QString& voice);
    [[nodiscard]] static QJsonObject miniMaxBody(const SpeechJob& job, const QString& voice);
    [[nodiscard]] static Result<HttpRequest> miniMaxRequest(const SpeechJob& job, const QString& key,
                                                            const QString& voice);

    // MiniMax reports many errors with HTTP 200 and a status in "base_resp": a non-zero status
    // is a failure with its message. Bodies that are no such JSON pass: the check only reports
    // what the service states.
    [[nodiscard]] static Result<void> checkMiniMax(const QByteArray& body);
    // Hexadecimal text to bytes (either letter case); none for an empty text, an odd length or
    // any other character.
    [[nodiscard]] static std::optional<QByteArray> fromHex(QByteArrayView hex);

    // Host of MiniMax's international developer platform, named when a key is refused.
    static constexpr const char* kMiniMaxPlatform = "platform.minimax.io";

private:
    GeminiSpeech& m_gemini;
};

// The language's English name ("Brazilian Portuguese") and its Azure locale ("pt-BR").
[[nodiscard]] QString englishLanguageName(DubLanguage language);
[[nodiscard]] QString azureLocale(DubLanguage language);

// A speech error for a reply the service sent in a shape we cannot read.
[[nodiscard]] Failure unreadableReply(const QString& service, const QString& why);

}  // namespace tolveramin
