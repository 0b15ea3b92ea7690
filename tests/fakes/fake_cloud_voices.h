#pragma once

// Loopback stand-ins of Azure's, Gemini's, Cartesia's and MiniMax's speech services, answering
// as their documented APIs do: the key in each service's own header, audio in each service's
// own shape (Azure MP3, Gemini Base64 of raw 16-bit samples in JSON, Cartesia WAV bytes,
// MiniMax hexadecimal MP3 in JSON with "base_resp"), and their voice lists. Each records what
// it was sent (server.requests()). Audio of real speech comes from espeakSpeech().
#include "fakes/fake_cloud_speech.h"
#include "fakes/fake_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

namespace tolveramin {

// `text` spoken by the espeak-ng program, converted by ffmpeg with `output` (its arguments
// after the input, ending in the format: {"-ar", "24000", "-f", "s16le"}). Empty when either
// program is missing.
inline QByteArray espeakSpeech(const QString& text, const QStringList& output, const QString& voice = QStringLiteral("ru"))
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("--stdout"), text});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0) return {};
    const QByteArray wav = espeak.readAllStandardOutput();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                        QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("pipe:0"),
                                                        QStringLiteral("-ac"), QStringLiteral("1")}
                                                + output + QStringList{QStringLiteral("pipe:1")});
    if (!ffmpeg.waitForStarted(5000)) return {};
    ffmpeg.write(wav);
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(20000) || ffmpeg.exitCode() != 0) return {};
    return ffmpeg.readAllStandardOutput();
}

// What every fake shares: its key, its audio, a scripted failure and a count of lines served.
class FakeCloudVoiceService {
public:
    FakeCloudVoiceService(const FakeCloudVoiceService&) = delete;
    FakeCloudVoiceService& operator=(const FakeCloudVoiceService&) = delete;

    void failNext(int status, QByteArray body, int times = 1)
    {
        QMutexLocker lock(&m_lock);
        m_failure = FakeCloudFailure{status, std::move(body), times};
    }
    void setAudio(QByteArray audio)
    {
        QMutexLocker lock(&m_lock);
        m_audio = std::move(audio);
    }
    int served() const
    {
        QMutexLocker lock(&m_lock);
        return m_served;
    }

    FakeHttpServer server;

protected:
    FakeCloudVoiceService(QByteArray key, QByteArray audio) : m_key(std::move(key)), m_audio(std::move(audio)) {}
    // The scripted failure, if one is due (call with the lock held).
    std::optional<FakeHttpAnswer> scriptedFailure()
    {
        if (!m_failure || m_failure->times-- <= 0) return std::nullopt;
        return FakeHttpAnswer::json(m_failure->body, m_failure->status);
    }

    mutable QMutex m_lock;
    QByteArray m_key, m_audio;
    std::optional<FakeCloudFailure> m_failure;
    int m_served = 0;
};

// Azure Speech: POST /cognitiveservices/v1 (SSML in, MP3 out) and GET
// /cognitiveservices/voices/list, both with "Ocp-Apim-Subscription-Key"; 401 with an empty body
// for a wrong key, as the service answers.
class FakeAzureSpeech : public FakeCloudVoiceService {
public:
    explicit FakeAzureSpeech(QByteArray key = "az-test", QByteArray audio = {}) : FakeCloudVoiceService(std::move(key), std::move(audio))
    {
        server.handle("POST", QStringLiteral("/cognitiveservices/v1"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (request.headers.value("Ocp-Apim-Subscription-Key") != m_key) return FakeHttpAnswer::bytes({}, "text/plain", 401);
            if (request.headers.value("Content-Type") != "application/ssml+xml" || !request.body.startsWith("<speak"))
                return FakeHttpAnswer::bytes({}, "text/plain", 400);
            ++m_served;
            return FakeHttpAnswer::bytes(m_audio, "audio/mpeg");
        });
        server.handle("GET", QStringLiteral("/cognitiveservices/voices/list"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (request.headers.value("Ocp-Apim-Subscription-Key") != m_key) return FakeHttpAnswer::bytes({}, "text/plain", 401);
            return FakeHttpAnswer::json(QJsonDocument(m_voices).toJson());
        });
    }
    // Voice records as the service lists them ("ShortName", "LocalName", "Gender", "Locale", …).
    void setVoices(QJsonArray voices)
    {
        QMutexLocker lock(&m_lock);
        m_voices = std::move(voices);
    }

private:
    QJsonArray m_voices;
};

// Gemini: GET /v1beta/models?pageSize=… and POST /v1beta/models/{model}:generateContent, both
// with "x-goog-api-key"; audio as Base64 of raw samples with its MIME type; 404 for a model
// the key may not use; 400 for the newer request form when it is not accepted.
class FakeGeminiSpeech : public FakeCloudVoiceService {
public:
    explicit FakeGeminiSpeech(QByteArray key = "gm-test", QByteArray samples = {}) : FakeCloudVoiceService(std::move(key), std::move(samples))
    {
        server.handle("GET", QStringLiteral("/v1beta/models"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (request.headers.value("x-goog-api-key") != m_key) return invalidKey();
            QJsonArray models{QJsonObject{{"name", "models/gemini-2.5-flash"}}};
            for (const QString& model : m_models) models << QJsonObject{{"name", "models/" + model}};
            return FakeHttpAnswer::json(QJsonDocument(QJsonObject{{"models", models}}).toJson());
        });
        server.handle("POST", QStringLiteral("/v1beta/models/*"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (request.headers.value("x-goog-api-key") != m_key) return invalidKey();
            QString model = request.path.mid(QStringLiteral("/v1beta/models/").size());
            if (!model.endsWith(QLatin1String(":generateContent")) || !m_models.contains(model.chopped(16)))
                return FakeHttpAnswer::json(R"({"error":{"code":404,"message":"models/x is not found for API version v1beta, or is not supported for generateContent.","status":"NOT_FOUND"}})", 404);
            if (request.body.contains("speech_metadata") && !m_acceptsModern)
                return FakeHttpAnswer::json(R"({"error":{"code":400,"message":"Invalid JSON payload received. Unknown name \"speech_metadata\" at 'contents[0].parts[0]': Cannot find field.","status":"INVALID_ARGUMENT"}})", 400);
            ++m_served;
            const QJsonObject inlineData{{"mimeType", m_mimeType}, {"data", QString::fromLatin1(m_audio.toBase64())}};
            const QJsonObject answer{
                {"candidates", QJsonArray{QJsonObject{{"content", QJsonObject{{"role", "model"}, {"parts", QJsonArray{QJsonObject{{"inlineData", inlineData}}}}}},
                                                      {"finishReason", "STOP"}}}},
                {"usageMetadata", QJsonObject{{"promptTokenCount", 12}, {"candidatesTokenCount", 240}, {"totalTokenCount", 252}}},
                {"modelVersion", model.chopped(16)}};
            return FakeHttpAnswer::json(QJsonDocument(answer).toJson());
        });
    }
    // The speech models the key may use (listed and served).
    void setModels(QStringList models)
    {
        QMutexLocker lock(&m_lock);
        m_models = std::move(models);
    }
    void setAcceptsModern(bool accepts)
    {
        QMutexLocker lock(&m_lock);
        m_acceptsModern = accepts;
    }
    void setMimeType(QString mimeType)
    {
        QMutexLocker lock(&m_lock);
        m_mimeType = std::move(mimeType);
    }

private:
    static FakeHttpAnswer invalidKey()
    {
        return FakeHttpAnswer::json(R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"API_KEY_INVALID"}]}})", 400);
    }

    QStringList m_models{QStringLiteral("gemini-2.5-flash-preview-tts")};
    bool m_acceptsModern = true;
    QString m_mimeType = QStringLiteral("audio/L16;codec=pcm;rate=24000");
};

// Cartesia: POST /tts/bytes (WAV out) and GET /voices?language=…&limit=…&starting_after=…,
// with "Authorization: Bearer <key>" and "Cartesia-Version".
class FakeCartesia : public FakeCloudVoiceService {
public:
    explicit FakeCartesia(QByteArray key = "ca-test", QByteArray audio = {}) : FakeCloudVoiceService(std::move(key), std::move(audio))
    {
        server.handle("POST", QStringLiteral("/tts/bytes"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (auto refused = refuse(request)) return *refused;
            ++m_served;
            return FakeHttpAnswer::bytes(m_audio, "audio/wav");
        });
        server.handle("GET", QStringLiteral("/voices"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (auto refused = refuse(request)) return *refused;
            const QString language = request.query.queryItemValue("language");
            const int limit = request.query.queryItemValue("limit").toInt();
            const QString after = request.query.queryItemValue("starting_after", QUrl::FullyDecoded);
            QJsonArray page;
            bool started = after.isEmpty();
            qsizetype left = 0;
            for (const QJsonValue& v : m_voices) {
                const QJsonObject o = v.toObject();
                if (o.value("language").toString() != language) continue;
                if (!started) {
                    started = o.value("id").toString() == after;
                    continue;
                }
                if (page.size() < limit) page << o;
                else ++left;
            }
            const bool more = m_endless || left > 0;
            QJsonObject answer{{"data", page}, {"has_more", more}};
            if (more) answer.insert("next_page", page.isEmpty() ? after + "-" : page.last().toObject().value("id").toString());
            return FakeHttpAnswer::json(QJsonDocument(answer).toJson());
        });
    }
    // Voice records ("id", "name", "gender", "description", "language").
    void setVoices(QJsonArray voices)
    {
        QMutexLocker lock(&m_lock);
        m_voices = std::move(voices);
    }
    // Every page says there is more, as a broken listing would.
    void setEndless(bool endless)
    {
        QMutexLocker lock(&m_lock);
        m_endless = endless;
    }

private:
    std::optional<FakeHttpAnswer> refuse(const FakeHttpRequest& request) const
    {
        if (request.headers.value("Authorization") != "Bearer " + m_key)
            return FakeHttpAnswer::json(R"({"error":"Invalid API key","title":"Unauthorized"})", 401);
        if (!request.headers.contains("Cartesia-Version"))
            return FakeHttpAnswer::json(R"({"error":"Cartesia-Version header is required"})", 400);
        return std::nullopt;
    }

    QJsonArray m_voices;
    bool m_endless = false;
};

// MiniMax: POST /v1/t2a_v2 (hexadecimal MP3 in JSON) and POST /v1/get_voice, with
// "Authorization: Bearer <key>". As the service does, account errors come with HTTP 200 and a
// status in "base_resp" (1004 for a wrong key).
class FakeMiniMax : public FakeCloudVoiceService {
public:
    explicit FakeMiniMax(QByteArray key = "mm-test", QByteArray audio = {}) : FakeCloudVoiceService(std::move(key), std::move(audio))
    {
        server.handle("POST", QStringLiteral("/v1/t2a_v2"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (request.headers.value("Authorization") != "Bearer " + m_key) return status(1004, "login fail: Please carry the API secret key in the 'Authorization' field of the request header");
            if (m_status) return status(*m_status, "scripted");
            ++m_served;
            const QJsonObject answer{{"data", QJsonObject{{"audio", QString::fromLatin1(m_audio.toHex())}, {"status", 2}}},
                                     {"extra_info", QJsonObject{{"audio_format", "mp3"}, {"audio_sample_rate", 32000}}},
                                     {"trace_id", "fake"},
                                     {"base_resp", QJsonObject{{"status_code", 0}, {"status_msg", "success"}}}};
            return FakeHttpAnswer::json(QJsonDocument(answer).toJson());
        });
        server.handle("POST", QStringLiteral("/v1/get_voice"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (auto failure = scriptedFailure()) return *failure;
            if (request.headers.value("Authorization") != "Bearer " + m_key) return status(1004, "login fail");
            QJsonObject answer = m_voices;
            answer.insert("base_resp", QJsonObject{{"status_code", 0}, {"status_msg", "success"}});
            return FakeHttpAnswer::json(QJsonDocument(answer).toJson());
        });
    }
    // The groups "system_voice", "voice_cloning", "voice_generation".
    void setVoices(QJsonObject voices)
    {
        QMutexLocker lock(&m_lock);
        m_voices = std::move(voices);
    }
    // Every synthesis answers HTTP 200 with this status in "base_resp"; none: success.
    void setStatus(std::optional<int> code)
    {
        QMutexLocker lock(&m_lock);
        m_status = code;
    }

private:
    static FakeHttpAnswer status(int code, const char* message)
    {
        return FakeHttpAnswer::json(QJsonDocument(QJsonObject{{"base_resp", QJsonObject{{"status_code", code}, {"status_msg", message}}}}).toJson());
    }

    QJsonObject m_voices;
    std::optional<int> m_status;
};

}  // namespace tolveramin
