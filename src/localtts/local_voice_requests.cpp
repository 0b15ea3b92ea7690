// LocalVoiceEngine: speaking, custom voices, recognition and translation requests.
#include "localtts/local_voice_engine.h"

#include "core/diagnostics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

#include <bit>
#include <cmath>
#include <cstring>

namespace tolveramin {

// Turns method calls into HTTP requests to the local voice server and decodes the answers. Text
// goes out as JSON, sound for analysis as raw float32 bytes with its options in headers, through
// postSamples. Custom voice and recognition calls wait for the engine, translation polls for its
// model, speech detection refuses at once if the engine is not ready, and synthesize just sends.
// Waiting coroutines hold a QPointer, since the object may be destroyed while they are suspended,
// and stop with Cancelled before going on. A status other than 200 becomes a Failure.
static_assert(std::endian::native == std::endian::little,
              "the server's samples are little-endian float32, read here as they are");

namespace {
// The message is the Russian text for display and the log line stays in English. Both are
// QStrings, so swapping them would still compile.
Failure ttsFailure(FailureKind kind, const QString& message, const QString& log)
{
    return Failure{kind, message, log};
}

QString genderOnTheWire(Gender gender)
{
    return gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male");
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The QByteArray constructor copies the bytes, so the result does not depend on the vector
// afterwards. Each sample takes four: 16000 samples make a body of 64000 bytes.
QByteArray rawSamples(const std::vector<float>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * sizeof(float)));
}

// Gives nothing both for bytes that are not JSON and for valid JSON whose top level is not an
// object, so callers need a single check.
std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

// An element that is not a number becomes 0 instead of being left out, so the result has as many
// entries as the array and indexes still match.
std::vector<float> floatArray(const QJsonArray& array)
{
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& v : array) out.push_back(static_cast<float>(v.toDouble()));
    return out;
}

Failure undecodable(const QString& route)
{
    return Failure{FailureKind::ServiceUnreachable, QStringLiteral("Локальный движок вернул непонятный ответ."),
                   QStringLiteral("local engine: %1 answer does not decode").arg(route)};
}
}  // namespace

// A language for which isLatin() holds goes to zonos; the ruEngine setting, with qwen as its
// default, counts only for the others. The voice key is sent even when no voice was chosen.
HttpRequest LocalVoiceEngine::speakRequest(const QString& text, DubLanguage language,
                                           const std::optional<QString>& voice, double speed) const
{
    QJsonObject body;
    body.insert(QStringLiteral("text"), text);
    body.insert(QStringLiteral("lang"), languageCode(language));
    body.insert(QStringLiteral("voice"), voice.value_or(QString()));
    body.insert(QStringLiteral("speed"), speed);
    body.insert(QStringLiteral("engine"), tolveramin::isLatin(language)
                                              ? QStringLiteral("zonos")
                                              : setting(QStringLiteral("ruEngine"), QStringLiteral("qwen")));
    return jsonPost(QStringLiteral("/speak"), compact(body), 60000);
}

double LocalVoiceEngine::sampleRateOf(const HttpHeaders& headers)
{
    bool ok = false;
    const double rate = QString::fromLatin1(headers.value("X-Sample-Rate")).trimmed().toDouble(&ok);
    // A rate of 0 or below would make no audio format; such an answer plays at the default.
    return ok && std::isfinite(rate) && rate > 0 ? rate : 24000.0;
}

LocalSpeech LocalVoiceEngine::decodeSpeech(const HttpResponse& response)
{
    LocalSpeech speech;
    speech.rate = sampleRateOf(response.headers);
    // Integer division drops an incomplete last sample: a body of 10 bytes gives 2 samples and the
    // last 2 bytes are ignored, so the copy below stays inside the body.
    speech.samples.resize(static_cast<std::size_t>(response.body.size()) / 4);
    if (!speech.samples.empty())
        std::memcpy(speech.samples.data(), response.body.constData(), speech.samples.size() * 4);
    return speech;
}

QCoro::Task<Result<LocalSpeech>> LocalVoiceEngine::synthesize(QString text, DubLanguage language,
                                                              std::optional<QString> voice)
{
    HttpRequest request = speakRequest(text, language, voice, 1.0);
    // Set after speakRequest, so that 120 seconds holds here whatever the builder put in; the
    // request is moved away on the next line.
    request.transferTimeout = std::chrono::milliseconds(120000);
    auto answer = co_await HttpClient::shared().send(std::move(request));
    if (!answer) co_return answer.failure();
    if (answer->status != 200)
        co_return ttsFailure(FailureKind::HttpStatus, QStringLiteral("Локальный движок: ошибка %1").arg(answer->status),
                             QStringLiteral("local engine: /speak status %1").arg(answer->status));
    co_return decodeSpeech(*answer);
}

QString LocalVoiceEngine::newCustomVoiceId()
{
    // Four letters a-f from one random identifier, four digits from another.
    QString letters, digits;
    // One identifier has 32 hex digits but may hold fewer than four letters, so more are drawn
    // until there are enough. An identifier starting 3fa85f64 gives f, a, f and then its next
    // letter. The size test inside the loop stops at exactly four.
    while (letters.size() < 4) {
        for (QChar c : QUuid::createUuid().toString(QUuid::Id128))
            if (c >= QLatin1Char('a') && c <= QLatin1Char('f') && letters.size() < 4) letters += c;
    }
    while (digits.size() < 4) {
        for (QChar c : QUuid::createUuid().toString(QUuid::Id128))
            if (c.isDigit() && digits.size() < 4) digits += c;
    }
    return QStringLiteral("custom_") + letters + digits;
}

// Finishes a message that has no full stop of its own: with {"error":"busy"} the text ends in ":
// busy", and with a body that has no such string in a plain full stop.
static QString errorSuffix(const QByteArray& body)
{
    const auto object = jsonObject(body);
    if (object && object->value(QStringLiteral("error")).isString())
        return QStringLiteral(": ") + object->value(QStringLiteral("error")).toString();
    return QStringLiteral(".");
}

// The id is made here, not by the server, and reaches the caller only after status 200. Arguments
// are taken by value because the coroutine is suspended along the way and a reference could dangle
// by then.
QCoro::Task<Result<QString>> LocalVoiceEngine::designVoice(QString title, Gender gender, QString instruct,
                                                           QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    auto ready = co_await waitReady(quality);
    if (!ready) co_return ready.failure();
    // The engine object may have been destroyed during the wait, so this comes before the request
    // is built. After send() only locals and parameters are used, so no second check follows.
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    const QString id = newCustomVoiceId();
    QJsonObject body{{QStringLiteral("id"), id}, {QStringLiteral("gender"), genderOnTheWire(gender)},
                     {QStringLiteral("title"), title}, {QStringLiteral("instruct"), instruct}};
    auto answer = co_await HttpClient::shared().send(jsonPost(QStringLiteral("/design"), compact(body), 300000));
    if (!answer) co_return answer.failure();
    if (answer->status != 200)
        co_return ttsFailure(FailureKind::HttpStatus, QStringLiteral("Не удалось создать голос") + errorSuffix(answer->body),
                             QStringLiteral("local engine: /design status %1").arg(answer->status));
    // One arg() call fills all places in a single pass, so a "%1" inside the instruction text is
    // not taken for a placeholder. At most 80 characters of the instruction are logged.
    Diagnostics::write(QStringLiteral("voice designed %1 %2 %3")
                           .arg(id, kGenderText.rawValue(gender), Diagnostics::escaped(instruct.left(80))));
    co_return id;
}

// Runs like designVoice: wait, check the pointer, make a new id, send, and return the id only on
// 200. The values a, b and t go into the body unchanged; the log rounds t to two decimals.
QCoro::Task<Result<QString>> LocalVoiceEngine::blendVoice(QString title, Gender gender, QString instruct,
                                                          QString a, QString b, double t, QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    auto ready = co_await waitReady(quality);
    if (!ready) co_return ready.failure();
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    const QString id = newCustomVoiceId();
    QJsonObject body{{QStringLiteral("id"), id}, {QStringLiteral("gender"), genderOnTheWire(gender)},
                     {QStringLiteral("title"), title}, {QStringLiteral("instruct"), instruct},
                     {QStringLiteral("a"), a}, {QStringLiteral("b"), b}, {QStringLiteral("t"), t}};
    auto answer = co_await HttpClient::shared().send(jsonPost(QStringLiteral("/blend"), compact(body), 120000));
    if (!answer) co_return answer.failure();
    if (answer->status != 200)
        co_return ttsFailure(FailureKind::HttpStatus, QStringLiteral("Не удалось смешать голос") + errorSuffix(answer->body),
                             QStringLiteral("local engine: /blend status %1").arg(answer->status));
    Diagnostics::write(QStringLiteral("voice blended %1 %2 %3+%4 t %5")
                           .arg(id, kGenderText.rawValue(gender), Diagnostics::escaped(a), Diagnostics::escaped(b))
                           .arg(t, 0, 'f', 2));
    co_return id;
}

// Success carries no value. The server's own error text is not added to the message here, and the
// status appears only in the log line.
QCoro::Task<Result<void>> LocalVoiceEngine::deleteVoice(QString id, QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    auto ready = co_await waitReady(quality);
    if (!ready) co_return ready.failure();
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    QJsonObject body{{QStringLiteral("id"), id}};
    auto answer = co_await HttpClient::shared().send(jsonPost(QStringLiteral("/delete_voice"), compact(body), 60000));
    if (!answer) co_return answer.failure();
    if (answer->status != 200)
        co_return ttsFailure(FailureKind::HttpStatus, QStringLiteral("Не удалось удалить голос."),
                             QStringLiteral("local engine: /delete_voice status %1").arg(answer->status));
    co_return Result<void>();
}

// Unlike designVoice and blendVoice, this takes the id from the caller and sends it unchanged, so
// the choice of id is the caller's.
QCoro::Task<Result<void>> LocalVoiceEngine::importVoice(QString id, Gender gender, QString title, QString refText,
                                                        QString instruct, QByteArray wav, QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    auto ready = co_await waitReady(quality);
    if (!ready) co_return ready.failure();
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    // JSON cannot carry raw bytes, so the wav travels as base64, where 3 bytes become 4
    // characters: 300000 bytes grow to 400000. Base64 is plain ASCII, so fromLatin1 loses nothing.
    QJsonObject body{{QStringLiteral("id"), id}, {QStringLiteral("gender"), genderOnTheWire(gender)},
                     {QStringLiteral("title"), title}, {QStringLiteral("ref_text"), refText},
                     {QStringLiteral("instruct"), instruct},
                     {QStringLiteral("wav"), QString::fromLatin1(wav.toBase64())}};
    auto answer = co_await HttpClient::shared().send(jsonPost(QStringLiteral("/import_voice"), compact(body), 60000));
    if (!answer) co_return answer.failure();
    if (answer->status != 200)
        co_return ttsFailure(FailureKind::HttpStatus, QStringLiteral("Не удалось добавить голос") + errorSuffix(answer->body),
                             QStringLiteral("local engine: /import_voice status %1").arg(answer->status));
    co_return Result<void>();
}

// Goes through listen() with engine "none" and the embed flag on. A missing model, a short sample,
// a failed request and an incomplete answer all end as nullopt, so the caller cannot tell them
// apart.
QCoro::Task<std::optional<LocalVoiceGender>> LocalVoiceEngine::voiceGender(std::vector<float> samples, QString quality)
{
    // 12000 samples are 0.75 s at 16 kHz, the rate the self-check resamples to. The size has to be
    // read before the vector is moved into listen().
    if (!hasSpeechModel(QStringLiteral("ecapa")) || samples.size() < 12000) co_return std::nullopt;
    auto heard = co_await listen(std::move(samples), QStringLiteral("en"), QStringLiteral("none"), false, true, quality);
    if (!heard || !heard->female || !heard->embedding) co_return std::nullopt;
    co_return LocalVoiceGender{*heard->female, *heard->embedding};
}

// Shared path of /transcribe, /vad and /listen. It succeeds only if the answer is a JSON object
// whose `field` has the expected type, so callers read that field without testing it again. After
// the answer arrives only locals are used here; a caller that then touches members must check its
// own pointer.
QCoro::Task<Result<QJsonObject>> LocalVoiceEngine::postSamples(QString route, std::vector<float> samples,
                                                                HttpHeaders headers, int timeoutMs, QString statusText,
                                                                QString field, bool fieldIsArray, std::size_t lane)
{
    HttpRequest request = HttpRequest::post(url(route), rawSamples(samples), "application/octet-stream");
    request.transferTimeout = std::chrono::milliseconds(timeoutMs);
    for (const HttpHeaders::Field& f : headers.fields()) request.headers.set(f.first, f.second);
    auto answer = co_await HttpClient::shared(lane).send(authorized(std::move(request)));
    if (!answer) co_return answer.failure();
    if (answer->status != 200) {
        // arg() on a text without a placeholder prints a Qt warning, and the /vad text has none,
        // so the number is filled in only where "%1" stands.
        const QString shown = statusText.contains(QStringLiteral("%1")) ? statusText.arg(answer->status) : statusText;
        co_return ttsFailure(FailureKind::HttpStatus, shown,
                             QStringLiteral("local engine: %1 status %2").arg(route).arg(answer->status));
    }
    const auto object = jsonObject(answer->body);
    // For a body that does not decode, value is null, which is neither array nor string. The test
    // below thus catches that case too, and *object is reached only when there is an object.
    const QJsonValue value = object ? object->value(field) : QJsonValue();
    if (fieldIsArray ? !value.isArray() : !value.isString()) co_return undecodable(route);
    co_return *object;
}

QCoro::Task<Result<LocalTranscript>> LocalVoiceEngine::transcribe(std::vector<float> samples, QString language,
                                                                  QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    auto waited = co_await waitForServer(quality, false);
    if (!waited) co_return waited.failure();
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    // The headers are built first: GCC 12 cannot keep an initializer list across a co_await.
    HttpHeaders headers;
    headers.set("X-Lang", language.toUtf8());
    auto object = co_await postSamples(QStringLiteral("/transcribe"), std::move(samples), std::move(headers), 60000,
                                       QStringLiteral("Whisper: ошибка %1"), QStringLiteral("text"));
    if (!object) co_return object.failure();
    // The requested language is the fallback: asked with "ru" and answered without a "language"
    // string, the transcript is marked "ru".
    LocalTranscript out{object->value(QStringLiteral("text")).toString(), language};
    if (object->value(QStringLiteral("language")).isString())
        out.language = object->value(QStringLiteral("language")).toString();
    co_return out;
}

QCoro::Task<Result<std::vector<float>>> LocalVoiceEngine::vad(std::vector<float> samples, QString stream)
{
    // Does not wait as transcribe() and listen() do: unless the status is Ready the call fails at
    // once and the samples are dropped, not queued.
    if (!m_status.is(LocalEngineStatus::Kind::Ready))
        co_return ttsFailure(FailureKind::ServiceUnreachable, QStringLiteral("Локальный движок не готов."),
                             QStringLiteral("local engine: /vad while not ready"));
    HttpHeaders headers;
    headers.set("X-Stream", stream.toUtf8());
    auto object = co_await postSamples(QStringLiteral("/vad"), std::move(samples), std::move(headers), 30000,
                                       QStringLiteral("VAD: ошибка"), QStringLiteral("probs"), true);
    if (!object) co_return object.failure();
    co_return floatArray(object->value(QStringLiteral("probs")).toArray());
}

QCoro::Task<Result<LocalHearing>> LocalVoiceEngine::listen(std::vector<float> samples, QString language, QString engine,
                                                           bool clean, bool embed, QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    auto waited = co_await waitForServer(quality, true);
    if (!waited) co_return waited.failure();
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    HttpHeaders headers;
    headers.set("X-Lang", language.toUtf8());
    headers.set("X-Engine", engine.toUtf8());
    headers.set("X-Clean", clean ? "1" : "0");
    headers.set("X-Embed", embed ? "1" : "0");
    // On the one of two lanes of their own with fewer requests under way (lane 0 carries the
    // other requests).
    const std::size_t lane = m_listensOnLane[1] < m_listensOnLane[0] ? 1 : 0;
    // Counted before the request is awaited, so that a listen() starting meanwhile takes this one
    // into account.
    ++m_listensOnLane[lane];
    auto object = co_await postSamples(QStringLiteral("/listen"), std::move(samples), std::move(headers), 30000,
                                       QStringLiteral("Распознавание: ошибка %1"), QStringLiteral("text"), false,
                                       1 + lane);
    // The counter lives in the object, so the pointer is checked before it is lowered. The
    // lowering comes ahead of the failure test, or a failed request would stay counted and push
    // later calls to the other lane.
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    --m_listensOnLane[lane];
    if (!object) co_return object.failure();
    // The two optional fields stay unset unless the answer has them with the right JSON type, so a
    // caller such as voiceGender must test both.
    LocalHearing out{object->value(QStringLiteral("text")).toString(), language, std::nullopt, std::nullopt};
    if (object->value(QStringLiteral("language")).isString())
        out.language = object->value(QStringLiteral("language")).toString();
    if (object->value(QStringLiteral("embedding")).isArray())
        out.embedding = floatArray(object->value(QStringLiteral("embedding")).toArray());
    if (object->value(QStringLiteral("female")).isDouble())
        out.female = static_cast<float>(object->value(QStringLiteral("female")).toDouble());
    co_return out;
}

// The list of unknown words that translateMarked() also gives is dropped here.
QCoro::Task<Result<QString>> LocalVoiceEngine::translate(QString text, QString quality)
{
    Result<Translated> marked = co_await translateMarked(std::move(text), std::move(quality));
    if (!marked) co_return marked.failure();
    co_return marked->text;
}

QCoro::Task<Result<LocalVoiceEngine::Translated>> LocalVoiceEngine::translateMarked(QString text, QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    // A process that exists but has ended is not restarted here.
    if (!m_process) start(quality, false);
    // At most 120 pauses of 0.5 s, about 60 s in all. The translator's flag is read before the
    // Failed status, so a loaded translator wins over it, and if it is loaded from the start there
    // is no pause. The engine need not be Ready.
    for (int check = 0; check < 120; ++check) {
        if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
        if (m_health.mt) break;
        if (m_status.is(LocalEngineStatus::Kind::Failed))
            co_return ttsFailure(FailureKind::ServiceUnreachable, m_status.message, QStringLiteral("local engine: failed"));
        co_await pause(0.5);
    }
    // The loop checks the pointer only at the start of a round, so the object could have gone
    // during the last pause.
    if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("local engine: gone")};
    if (!m_health.mt)
        co_return ttsFailure(FailureKind::TimedOut, QStringLiteral("Локальный переводчик не загрузился."),
                             QStringLiteral("local engine: translator not loaded"));
    QJsonObject body{{QStringLiteral("text"), text}};
    auto answer = co_await HttpClient::shared().send(jsonPost(QStringLiteral("/translate"), compact(body), 15000));
    if (!answer) co_return answer.failure();
    if (answer->status != 200)
        co_return ttsFailure(FailureKind::HttpStatus, QStringLiteral("Локальный перевод: ошибка %1").arg(answer->status),
                             QStringLiteral("local engine: /translate status %1").arg(answer->status));
    const auto object = jsonObject(answer->body);
    if (!object || !object->value(QStringLiteral("text")).isString()) co_return undecodable(QStringLiteral("/translate"));
    const QString translated = object->value(QStringLiteral("text")).toString();
    // Empty text counts as a failure, so a successful result holds at least one character.
    if (translated.isEmpty())
        co_return ttsFailure(FailureKind::Unknown, QStringLiteral("Локальный перевод вернул пустой текст."),
                             QStringLiteral("local engine: empty translation"));
    // The "unknown" list is optional: toArray() on a missing or wrongly typed value gives an empty
    // array. Elements that are not strings are passed over, so ["a", 5] yields just "a".
    Translated out{translated, {}};
    for (const QJsonValue& word : object->value(QStringLiteral("unknown")).toArray())
        if (word.isString()) out.unknown << word.toString();
    co_return out;
}

std::vector<float> LocalVoiceEngine::resample(const std::vector<float>& samples, double from, double to)
{
    if (from == to || samples.empty()) return samples;
    // Keeps the duration and cuts off the fraction: 6 samples from 24000 to 16000 Hz give 6 *
    // 16000 / 24000 = 4.
    const auto n = static_cast<std::size_t>(static_cast<double>(samples.size()) * to / from);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The output position measured in input samples. For those 4 outputs it is 0, 1.5, 3 and
        // 4.5, so output 1 is the mean of inputs 1 and 2.
        const double p = static_cast<double>(i) * from / to;
        const auto k = static_cast<std::size_t>(p);
        const double f = p - static_cast<double>(k);
        // Near the end there may be no right neighbour: going from 8000 to 16000 Hz, 2 samples end
        // at position 1.5, and the last input is repeated. min() keeps the index inside the input
        // even if rounding moves k past it.
        out[i] = k + 1 < samples.size() ? static_cast<float>((1 - f) * samples[k] + f * samples[k + 1])
                                        : samples[std::min(k, samples.size() - 1)];
    }
    return out;
}

}  // namespace tolveramin
