/*
 * Runs small local HTTP services for speech tests, with each route a lambda registered in its
 * class's constructor. A route takes the object's lock, lets a scripted failure answer first, then
 * checks the key, then the request, and only then builds a success. The setters and counters take
 * the same lock, so a test may change the state between requests while the server is running. In
 * the ElevenLabs fake the account's voice list ties the routes together: adding or cloning a voice
 * appends to it, listing returns it, and synthesis accepts only ids found in it.
 */
#pragma once

// Loopback stand-ins of OpenAI's and ElevenLabs' speech services, answering as their
// documented APIs do: the key in its header, MP3 audio on success, JSON error bodies with the
// service's own status codes. Each records what it was sent (server.requests()).
#include "fakes/fake_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QProcess>

#include <optional>

namespace tolveramin {

// An MP3 of a tone, made by the ffmpeg program once per length; empty when ffmpeg is missing.
inline QByteArray fakeMp3Tone(double seconds, int rate = 24000)
{
    // Nothing is kept between calls, so a test that needs the same tone again can hold on to the
    // returned bytes.
    QProcess ffmpeg;
    // The tone comes from ffmpeg's own generator, so no input file is needed, and "-" sends the
    // MP3 to standard output. With rate 24000 and 0.5 seconds the source reads
    // "sine=frequency=440:sample_rate=24000:duration=0.5".
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                  QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("64k"),
                  QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("-")});
    // The wait is in milliseconds and also returns false when the program could not start.
    // QProcess collects the output while waiting, so reading it afterwards loses nothing.
    if (!ffmpeg.waitForFinished(20000) || ffmpeg.exitCode() != 0) return {};
    return ffmpeg.readAllStandardOutput();
}

// Scripted failures shared by both fakes: the next answers get this status and body.
struct FakeCloudFailure {
    int status = 0;
    QByteArray body;
    // How many answers in a row fail; zero or less fails none.
    int times = 1;
};

// POST /v1/audio/speech with "Authorization: Bearer <key>".
class FakeOpenAISpeech {
public:
    // The handlers capture this, so the object has to stay where it was built; the QMutex member
    // already rules out copying and moving. With the default audio a successful answer has an
    // empty body.
    explicit FakeOpenAISpeech(QByteArray key = "sk-test", QByteArray audio = {}) : m_key(std::move(key)), m_audio(std::move(audio))
    {
        server.handle("POST", QStringLiteral("/v1/audio/speech"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            // Checked before the key, so a scripted failure reaches even a request with a wrong
            // key. The count drops after the comparison: with times = 2 the tests are 2 > 0, 1 > 0
            // and 0 > 0, so two requests fail and the third goes on to the normal checks.
            if (m_failure && m_failure->times-- > 0) return FakeHttpAnswer::json(m_failure->body, m_failure->status);
            if (request.headers.value("Authorization") != "Bearer " + m_key)
                return FakeHttpAnswer::json(R"({"error":{"message":"Incorrect API key provided.","type":"invalid_request_error","param":null,"code":"invalid_api_key"}})", 401);
            // A body that isn't a JSON object parses to an empty one, so it ends in the same 400
            // as a missing, empty or non-string "input".
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (body.value(QStringLiteral("input")).toString().isEmpty())
                return FakeHttpAnswer::json(R"({"error":{"message":"[] is too short - 'input'","type":"invalid_request_error"}})", 400);
            // Counted only once every check has passed, so refused and scripted answers don't show
            // in served().
            ++m_served;
            return FakeHttpAnswer::bytes(m_audio, "audio/mpeg");
        });
    }
    void failNext(int status, QByteArray body, int times = 1)
    {
        // Replaces a failure that is still pending; failures do not queue up.
        QMutexLocker lock(&m_lock);
        m_failure = FakeCloudFailure{status, std::move(body), times};
    }
    int served() const
    {
        QMutexLocker lock(&m_lock);
        return m_served;
    }

    FakeHttpServer server;

private:
    mutable QMutex m_lock;
    QByteArray m_key, m_audio;
    std::optional<FakeCloudFailure> m_failure;
    int m_served = 0;
};

// POST /v1/text-to-speech/{voice_id}?output_format=…, GET /v1/voices,
// POST /v1/voices/add/{owner}/{voice_id} and GET /v1/user/subscription, with "xi-api-key".
class FakeElevenLabs {
public:
    // The voice list starts empty, so synthesis answers 404 until setVoices() or one of the two
    // add routes has supplied a voice.
    explicit FakeElevenLabs(QByteArray key = "el-test", QByteArray audio = {}) : m_key(std::move(key)), m_audio(std::move(audio))
    {
        server.handle("POST", QStringLiteral("/v1/text-to-speech/*"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (m_failure && m_failure->times-- > 0) return FakeHttpAnswer::json(m_failure->body, m_failure->status);
            if (request.headers.value("xi-api-key") != m_key) return invalidKey();
            // What follows the prefix is the voice id: "/v1/text-to-speech/abc" gives "abc".
            const QString voice = request.path.mid(QStringLiteral("/v1/text-to-speech/").size());
            if (!hasVoice(voice))
                return FakeHttpAnswer::json(R"({"detail":{"status":"voice_not_found","message":"A voice with the voice_id was not found."}})", 404);
            ++m_served;
            return FakeHttpAnswer::bytes(m_audio, "audio/mpeg");
        });
        server.handle("GET", QStringLiteral("/v1/voices"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (m_failure && m_failure->times-- > 0) return FakeHttpAnswer::json(m_failure->body, m_failure->status);
            if (request.headers.value("xi-api-key") != m_key) return invalidKey();
            return FakeHttpAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("voices"), m_voices}}).toJson());
        });
        server.handle("GET", QStringLiteral("/v1/user/subscription"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (m_failure && m_failure->times-- > 0) return FakeHttpAnswer::json(m_failure->body, m_failure->status);
            if (request.headers.value("xi-api-key") != m_key) return invalidKey();
            return FakeHttpAnswer::json(QJsonDocument(m_subscription).toJson());
        });
        // Adds a voice of the shared library to the account under "new_name"; the account's list
        // then holds it with a new id and the library's ids under "sharing".
        server.handle("POST", QStringLiteral("/v1/voices/add/*"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (m_failure && m_failure->times-- > 0) return FakeHttpAnswer::json(m_failure->body, m_failure->status);
            if (request.headers.value("xi-api-key") != m_key) return invalidKey();
            // "/v1/voices/add/own1/v7" gives "own1" and "v7". A path with fewer or more pieces
            // gets the same 422 as a missing name.
            const QStringList parts = request.path.mid(QStringLiteral("/v1/voices/add/").size()).split(u'/');
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString name = body.value(QStringLiteral("new_name")).toString();
            if (parts.size() != 2 || name.isEmpty())
                return FakeHttpAnswer::json(R"({"detail":{"status":"invalid_request","message":"new_name is required."}})", 422);
            // Must be built just as addLibraryVoice() builds it, or the lookup misses.
            const QString key = parts[0] + u'/' + parts[1];
            if (!m_library.contains(key))
                return FakeHttpAnswer::json(R"({"detail":{"status":"voice_not_found","message":"Shared voice not found."}})", 404);
            // The counter is shared with cloning, so a number is never reused: one added voice and
            // then one cloned give "added1" and "cloned2". Adding the same library voice twice
            // makes two account voices.
            const QString id = QStringLiteral("added%1").arg(++m_added);
            QJsonObject voice{{QStringLiteral("voice_id"), id}, {QStringLiteral("name"), name},
                              {QStringLiteral("category"), QStringLiteral("professional")},
                              {QStringLiteral("labels"), QJsonObject{{QStringLiteral("gender"), m_library.value(key)}}},
                              {QStringLiteral("sharing"), QJsonObject{{QStringLiteral("original_voice_id"), parts[1]},
                                                                      {QStringLiteral("public_owner_id"), parts[0]}}}};
            // From here on the new id is listed and can be synthesised; the library entry stays
            // available.
            m_voices.append(voice);
            return FakeHttpAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("voice_id"), id}}).toJson());
        });
        // A voice cloned from recordings: a multipart form with "name", "description", "labels"
        // (JSON) and one "files" part per recording. The new voice joins the account's list.
        server.handle("POST", QStringLiteral("/v1/voices/add"), [this](const FakeHttpRequest& request) {
            QMutexLocker lock(&m_lock);
            if (m_failure && m_failure->times-- > 0) return FakeHttpAnswer::json(m_failure->body, m_failure->status);
            if (request.headers.value("xi-api-key") != m_key) return invalidKey();
            // Recorded before the form is checked, so a clone refused with 422 below still appears
            // in clones(), while one stopped by a scripted failure or a wrong key does not.
            m_clones.append(request);
            QString name;
            QJsonObject labels;
            int files = 0;
            // Parts may come in any order, and a repeated "name" or "labels" overrides the earlier
            // one. A "files" part counts only if it carries a file name, and labels that aren't a
            // JSON object become an empty one.
            for (const FakeHttpRequest::FormPart& part : request.form) {
                if (part.name == "name") name = QString::fromUtf8(part.value);
                if (part.name == "labels") labels = QJsonDocument::fromJson(part.value).object();
                if (part.name == "files" && !part.fileName.isEmpty()) ++files;
            }
            // A name of spaces alone is refused, but an accepted name is stored untrimmed.
            if (name.trimmed().isEmpty() || files == 0)
                return FakeHttpAnswer::json(R"({"detail":{"status":"invalid_request","message":"name and files are required."}})", 422);
            const QString id = QStringLiteral("cloned%1").arg(++m_added);
            m_voices.append(QJsonObject{{QStringLiteral("voice_id"), id}, {QStringLiteral("name"), name},
                                        {QStringLiteral("category"), QStringLiteral("cloned")},
                                        {QStringLiteral("labels"), labels}});
            return FakeHttpAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("voice_id"), id},
                                                                  {QStringLiteral("requires_verification"), false}})
                                            .toJson());
        });
    }
    // The clone requests with a good key, as received.
    QList<FakeHttpRequest> clones() const
    {
        // Returns a copy taken under the lock, so later requests don't change the list a test is
        // looking at.
        QMutexLocker lock(&m_lock);
        return m_clones;
    }
    // The account's subscription as "/v1/user/subscription" reports it; until set, a starter
    // plan with nothing used.
    void setSubscription(QJsonObject subscription)
    {
        QMutexLocker lock(&m_lock);
        m_subscription = std::move(subscription);
    }
    // A voice of the shared voice library that "/v1/voices/add/{owner}/{id}" can add.
    void addLibraryVoice(const QString& ownerID, const QString& voiceID, const QString& gender)
    {
        QMutexLocker lock(&m_lock);
        // Registering the same owner and voice again replaces the gender.
        m_library.insert(ownerID + u'/' + voiceID, gender);
    }
    // Voice objects as the service lists them ("voice_id", "name", "labels", "category", "sharing").
    void setVoices(QJsonArray voices)
    {
        QMutexLocker lock(&m_lock);
        // Replaces the whole list, including voices added or cloned through the routes. The id
        // counter runs on, so later ids still differ from earlier ones.
        m_voices = std::move(voices);
    }
    void failNext(int status, QByteArray body, int times = 1)
    {
        // One failure serves all routes: after failNext(429, body, 2), a voice listing followed by
        // a synthesis uses up both.
        QMutexLocker lock(&m_lock);
        m_failure = FakeCloudFailure{status, std::move(body), times};
    }
    int served() const
    {
        QMutexLocker lock(&m_lock);
        // Counts synthesis only; listing, adding and cloning leave it unchanged.
        return m_served;
    }

    FakeHttpServer server;

private:
    static FakeHttpAnswer invalidKey()
    {
        return FakeHttpAnswer::json(R"({"detail":{"status":"invalid_api_key","message":"Invalid API key"}})", 401);
    }
    bool hasVoice(const QString& id) const
    {
        // Call with the lock held. Taking it here would deadlock, since the synthesis route
        // already holds it and QMutex is not recursive by default.
        for (const auto& v : m_voices)
            if (v.toObject().value(QStringLiteral("voice_id")).toString() == id) return true;
        return false;
    }

    // Guards the members below that change after construction; mutable so that const getters can
    // lock it.
    mutable QMutex m_lock;
    QByteArray m_key, m_audio;
    QJsonArray m_voices;
    QHash<QString, QString> m_library;  // "owner/id" → gender
    // No route updates this: serving speech leaves "character_count" as it was, so a test that
    // needs usage sets it through setSubscription().
    QJsonObject m_subscription{{QStringLiteral("tier"), QStringLiteral("starter")},
                               {QStringLiteral("character_count"), 0},
                               {QStringLiteral("character_limit"), 30000},
                               {QStringLiteral("next_character_count_reset_unix"), 1780000000}};
    int m_added = 0;
    QList<FakeHttpRequest> m_clones;
    std::optional<FakeCloudFailure> m_failure;
    int m_served = 0;
};

}  // namespace tolveramin
