/*
 * Speaks a job through Gemini's generateContent call and returns WAV bytes. synthesize() takes a
 * snapshot of model and request-form pairs from attempts(), sends them one after another through
 * request() and requestBody(), and lets readAnswer() take the sound from the first accepted reply.
 * What fails on the way is remembered in m_models and m_modern, so later jobs skip it;
 * chooseGeminiModel() replaces the list and allows the modern form again. m_lock guards these two
 * members and is not held while a request is under way.
 */
#include "cloudtts/gemini_speech.h"

#include "cloudtts/cloud_synth.h"
#include "core/diagnostics.h"
#include "core/pcm16_wav.h"
#include "core/service_hosts.h"
#include "core/text.h"
#include "speech/remote_tts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace tolveramin {
namespace {

using namespace std::chrono_literals;

const QString kGemini = QStringLiteral("Gemini");
// Used when the reply's MIME type gives no usable rate.
constexpr qint64 kDefaultRate = 24000;
// How much of an answer is searched for the invalid-key words before anything else.
constexpr qsizetype kKeyMessageBytes = 400;

// Names with "lite" or "pro" anywhere in them rank behind all others in chooseGeminiModel(),
// whatever their version.
bool isMinor(const QString& name)
{
    return name.contains(QLatin1String("lite")) || name.contains(QLatin1String("pro"));
}

// The neutral text serves three cases: emotion switched off, Emotion::Neutral, and a value outside
// the enum, which falls past the switch.
const char* moodOf(const SpeechJob& job)
{
    if (!job.useEmotion) return "natural conversational video game dialogue";
    switch (job.emotion) {
    case Emotion::Neutral: return "natural conversational video game dialogue";
    case Emotion::Excited: return "energetic and emotional, with drive";
    case Emotion::Shout: return "shouting, loud and intense";
    case Emotion::Question: return "clear questioning intonation";
    case Emotion::Hesitant: return "hesitant and unsure, with small pauses";
    case Emotion::Whisper: return "whispering quietly";
    }
    return "natural conversational video game dialogue";
}

// nullptr means that stylePhrase() adds no character clause at all.
const char* characterOf(Temperament temperament)
{
    switch (temperament) {
    case Temperament::Neutral: return nullptr;
    case Temperament::Calm: return "calm, confident, measured";
    case Temperament::Nervous: return "nervous, fast and tense";
    case Temperament::Rough: return "rough, tough, slightly raspy";
    case Temperament::Cheerful: return "cheerful, light, smiling";
    case Temperament::Cold: return "cold, detached, unemotional";
    }
    return nullptr;
}

// For a reply that is well formed but carries no usable sound. Replies of the wrong shape go to
// unreadableReply() instead.
Failure noSound()
{
    return speechError(QStringLiteral("Gemini не вернул звук (возможно, реплика заблокирована фильтром)."));
}

// Spaces and tabs, not line breaks, as the service's parameters are written.
QString trimBlanks(const QString& piece)
{
    // [from, to) shrinks from both ends and never crosses, so a piece of blanks alone gives an
    // empty string.
    qsizetype from = 0, to = piece.size();
    while (from < to && (piece.at(from) == u' ' || piece.at(from) == u'\t')) ++from;
    while (to > from && (piece.at(to - 1) == u' ' || piece.at(to - 1) == u'\t')) --to;
    return piece.mid(from, to - from);
}

// An optional integer member: absent or null is none; anything but a whole number fails.
bool optionalCount(const QJsonObject& object, const char* key, std::optional<qint64>& out)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    // toInteger() returns 0 for a number that is not whole, so 12.5 compares as 12.5 against 0 and
    // is refused, while 12 matches itself.
    if (!v.isDouble() || v.toDouble() != double(v.toInteger())) return false;
    out = v.toInteger();
    return true;
}

// An optional member of the given type: absent or null gives an undefined value.
bool optionalOf(const QJsonObject& object, const char* key, QJsonValue::Type type, QJsonValue& out)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return out = QJsonValue(QJsonValue::Undefined), true;
    if (v.type() != type) return false;
    out = v;
    return true;
}

}  // namespace

// Starting from the defaults lets synthesize() work before any model list was fetched.
GeminiSpeech::GeminiSpeech(UsageRecord recordUsage) : m_recordUsage(std::move(recordUsage)), m_models(defaults()) {}

// The order is the order of trying. chooseGeminiModel() also puts these behind the key's own
// models as a fallback.
const QStringList& GeminiSpeech::defaults()
{
    static const QStringList names{QStringLiteral("gemini-3.8-flash-tts"), QStringLiteral("gemini-3.1-flash-tts-preview"),
                                   QStringLiteral("gemini-2.5-flash-preview-tts")};
    return names;
}

// Each model is tried in the modern form first, then in the older one. Models A and B give A
// modern, A older, B modern, B older, or just A and B in the older form once m_modern is off. The
// copy lets the caller wait on the network without the lock.
QList<GeminiSpeech::Attempt> GeminiSpeech::attempts() const
{
    QMutexLocker lock(&m_lock);
    QList<Attempt> out;
    for (const QString& model : m_models) {
        if (m_modern) out << Attempt{model, true};
        out << Attempt{model, false};
    }
    return out;
}

QStringList GeminiSpeech::models() const
{
    QMutexLocker lock(&m_lock);
    return m_models;
}

bool GeminiSpeech::modern() const
{
    QMutexLocker lock(&m_lock);
    return m_modern;
}

// Reads the second dash-separated piece: "gemini-2.5-flash-preview-tts" gives 2.5. A name without
// a number there gives 0 and sorts behind the numbered names of its group.
double GeminiSpeech::version(const QString& name)
{
    const QStringList pieces = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return 0;
    bool ok = false;
    const double v = pieces.at(1).toDouble(&ok);
    return ok ? v : 0;
}

void GeminiSpeech::chooseGeminiModel(const QStringList& names)
{
    QStringList sorted = names;
    // Three rules in turn: minor models last, higher version first, previews behind finished
    // models. Names "gemini-2.5-pro-preview-tts", "gemini-2.5-flash-preview-tts" and
    // "gemini-3.1-flash-tts-preview" come out as 3.1 flash, 2.5 flash, 2.5 pro. The stable sort
    // keeps the order given for equals.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& x, const QString& y) {
        if (isMinor(x) != isMinor(y)) return !isMinor(x);
        const double vx = version(x), vy = version(y);
        if (vx != vy) return vx > vy;
        const bool px = x.contains(QLatin1String("preview")), py = y.contains(QLatin1String("preview"));
        return !px && py;
    });
    // Defaults that the key's list lacks go to the end, so they are tried only after the listed
    // models. An empty `names` leaves just the defaults.
    QStringList list = sorted;
    for (const QString& name : defaults())
        if (!sorted.contains(name)) list << name;
    {
        // Both members change under one lock, so attempts() cannot pair the new list with the old
        // flag. Setting m_modern gives the modern form another chance after an earlier refusal
        // switched it off.
        QMutexLocker lock(&m_lock);
        m_models = list;
        m_modern = true;
    }
    // Logs the first of the key's own models, or "-" for none, after the lock is released. The
    // name comes from the service, so it is escaped.
    Diagnostics::write(QStringLiteral("gemini tts model: ")
                       + (sorted.isEmpty() ? QStringLiteral("-") : Diagnostics::escaped(sorted.first())));
}

QString GeminiSpeech::stylePhrase(const SpeechJob& job)
{
    QString style = QString::fromLatin1(moodOf(job)) + QStringLiteral(", in ") + englishLanguageName(job.language);
    // Rates from 0.44 to 0.52 add nothing. A rough character shouting in Russian at 0.55 gives
    // "shouting, loud and intense, in Russian, speaking a bit faster, character: rough, tough,
    // slightly raspy".
    if (job.rate > 0.52f)
        style += QStringLiteral(", speaking a bit faster");
    else if (job.rate < 0.44f)
        style += QStringLiteral(", speaking slowly");
    if (const char* character = characterOf(job.temperament))
        style += QStringLiteral(", character: ") + QString::fromLatin1(character);
    return style;
}

QJsonObject GeminiSpeech::requestBody(const SpeechJob& job, const QString& voice, bool modern)
{
    QJsonObject part{{QStringLiteral("text"), job.text}};
    QJsonObject voiceConfig;
    // The modern form sends the style beside the text, so the text holds just the words to speak.
    if (modern) {
        QString style = stylePhrase(job);
        if (!job.manner.isEmpty()) style += QStringLiteral(", voice and manner: ") + job.manner;
        part.insert(QStringLiteral("speech_metadata"), QJsonObject{{QStringLiteral("style"), style}});
        voiceConfig.insert(QStringLiteral("voice"), voice);
    } else {
        // The older form has no place for a style, so the instruction goes in front of the text,
        // closed by a colon and a line break; insert() replaces the plain text set above. Without
        // a manner the text is sent alone.
        if (!job.manner.isEmpty())
            part.insert(QStringLiteral("text"), QStringLiteral("Say it as this character — voice and manner: ") + job.manner
                                                    + QStringLiteral("; ") + stylePhrase(job) + QStringLiteral(":\n")
                                                    + job.text);
        voiceConfig.insert(QStringLiteral("prebuiltVoiceConfig"), QJsonObject{{QStringLiteral("voiceName"), voice}});
    }
    return QJsonObject{
        {QStringLiteral("contents"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("parts"), QJsonArray{part}}}}},
        {QStringLiteral("generationConfig"),
         QJsonObject{{QStringLiteral("responseModalities"), QJsonArray{QStringLiteral("AUDIO")}},
                     {QStringLiteral("speechConfig"), QJsonObject{{QStringLiteral("voiceConfig"), voiceConfig}}}}},
    };
}

Result<HttpRequest> GeminiSpeech::request(const SpeechJob& job, const QString& key, const QString& voice,
                                          const Attempt& attempt)
{
    // The model name comes from the service's list: encoded, it stays one piece of the path.
    QUrl url = ServiceHosts::base(QStringLiteral("gemini"));
    // An invalid base is left alone, as a path would make an empty QUrl look valid. A model named
    // "a/b" becomes "a%2Fb" and cannot add a path level. If the strict parse refuses the path, the
    // request below gets an empty URL.
    if (url.isValid())
        url.setPath(QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(attempt.model))
                        + QStringLiteral(":generateContent"),
                    QUrl::StrictMode);
    HttpRequest request = HttpRequest::post(url.isValid() ? url : QUrl(),
                                            QJsonDocument(requestBody(job, voice, attempt.modern)).toJson(QJsonDocument::Compact),
                                            "application/json");
    request.headers.set("x-goog-api-key", key.toUtf8());
    request.keyService = QStringLiteral("gemini");
    // Counts for one attempt, so a job that falls back through several models can take longer in
    // total.
    request.transferTimeout = 30s;
    return request;
}

QCoro::Task<Result<QByteArray>> GeminiSpeech::synthesize(SpeechJob job, QString key, QString voice)
{
    // A fixed snapshot: jobs running at the same time may change m_models and m_modern without
    // disturbing this loop.
    const QList<Attempt> list = attempts();
    if (list.isEmpty()) co_return speechError(QStringLiteral("Gemini: модель озвучки недоступна для этого ключа."));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Attempt& attempt = list.at(i);
        Result<HttpRequest> made = request(job, key, voice, attempt);
        if (!made) co_return made.failure();
        const Result<HttpResponse> response = co_await HttpClient::shared().send(std::move(*made));
        if (!response) co_return response.failure();
        const int status = response->status;
        // The cut may split a UTF-8 character, which does not matter when searching for ASCII
        // words.
        const QString head = QString::fromUtf8(response->body.left(kKeyMessageBytes));
        const bool keyRefused = head.contains(QLatin1String("API key not valid")) || head.contains(QLatin1String("API_KEY_INVALID"));
        // A refused key can also answer 400. Without the key test it would be taken for a refused
        // request form, switch m_modern off and repeat the request for each remaining attempt. The
        // last attempt does not enter here either, so its real error reaches RemoteTTS::check().
        if (!keyRefused && (status == 400 || status == 404) && i + 1 < list.size()) {
            QMutexLocker lock(&m_lock);
            // A 404 drops the model for later jobs; this job's snapshot still holds its remaining
            // forms. A 400 on the modern form switches that form off for all models, while a 400
            // on the older form just moves on to the next attempt.
            if (status == 404) m_models.removeAll(attempt.model);
            if (status == 400 && attempt.modern) m_modern = false;
            continue;
        }
        if (Result<void> checked = RemoteTTS::check(status, response->body, kGemini); !checked) co_return checked.failure();
        // The length in graphemes is passed along only to estimate usage when the reply has no
        // token count.
        co_return readAnswer(response->body, text::graphemeCount(job.text));
    }
    co_return speechError(QStringLiteral("Gemini: модель озвучки недоступна для этого ключа."));
}

Result<QByteArray> GeminiSpeech::readAnswer(const QByteArray& body, qsizetype characters) const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return unreadableReply(kGemini, QStringLiteral("is no JSON object"));
    const QJsonObject payload = doc.object();

    QJsonValue usage, candidates;
    if (!optionalOf(payload, "usageMetadata", QJsonValue::Object, usage)
        || !optionalOf(payload, "candidates", QJsonValue::Array, candidates))
        return unreadableReply(kGemini, QStringLiteral("has members of another type"));
    std::optional<qint64> input, output;
    if (usage.isObject()
        && (!optionalCount(usage.toObject(), "promptTokenCount", input)
            || !optionalCount(usage.toObject(), "candidatesTokenCount", output)))
        return unreadableReply(kGemini, QStringLiteral("has token counts of another type"));
    // Recorded before the sound is looked for, so a reply without sound still counts. A missing
    // input count is taken as 0, a missing output count as two tokens per character: 30 characters
    // give 60.
    if (m_recordUsage) m_recordUsage(input.value_or(0), output.value_or(2 * qint64(characters)));

    const QJsonArray list = candidates.toArray();
    // An absent "candidates" reads as an empty array and ends here as well. Only the first
    // candidate is looked at.
    if (list.isEmpty()) return noSound();
    if (!list.first().isObject()) return unreadableReply(kGemini, QStringLiteral("holds a candidate that is no object"));
    QJsonValue content, parts;
    if (!optionalOf(list.first().toObject(), "content", QJsonValue::Object, content)) return unreadableReply(kGemini, QStringLiteral("holds content of another type"));
    if (!content.isObject()) return noSound();
    if (!optionalOf(content.toObject(), "parts", QJsonValue::Array, parts)) return unreadableReply(kGemini, QStringLiteral("holds parts of another type"));
    for (const QJsonValue& part : parts.toArray()) {
        if (!part.isObject()) return unreadableReply(kGemini, QStringLiteral("holds a part that is no object"));
        QJsonValue inline_;
        if (!optionalOf(part.toObject(), "inlineData", QJsonValue::Object, inline_)) return unreadableReply(kGemini, QStringLiteral("holds inline data of another type"));
        // Parts without inline data are passed over; the first part that has it decides the
        // result.
        if (!inline_.isObject()) continue;
        const QJsonObject data = inline_.toObject();
        const QJsonValue encoded = data.value(QLatin1String("data"));
        QJsonValue mime;
        if (!encoded.isString() || !optionalOf(data, "mimeType", QJsonValue::String, mime))
            return unreadableReply(kGemini, QStringLiteral("holds inline data without its text"));
        // The abort flag makes the decoder reject bad characters. Without it they would be
        // skipped, and the bytes after them would decode to noise.
        const auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return noSound();
        // Data that already is a RIFF file is returned untouched; anything else is taken as raw
        // 16-bit samples and given a header.
        if (decoded.decoded.startsWith("RIFF")) return decoded.decoded;
        const QByteArray wav = pcm16Wav(decoded.decoded, sampleRate(mime.toString()));
        // An empty result from pcm16Wav() means there is nothing to play, so it is reported rather
        // than returned as a success.
        if (wav.isEmpty()) return noSound();
        return wav;
    }
    return noSound();
}

qint64 GeminiSpeech::sampleRate(const QString& mimeType)
{
    // For "audio/L16;codec=pcm; rate=16000" the third piece loses its blank and gives 16000. The
    // first piece that starts with "rate=" decides, even if its number is unusable; an empty MIME
    // type has no such piece and gives the default.
    for (const QString& raw : mimeType.split(QLatin1Char(';'))) {
        const QString piece = trimBlanks(raw);
        if (!piece.startsWith(QLatin1String("rate="))) continue;
        bool ok = false;
        // 5 is the length of "rate=". Text after the digits makes the conversion fail, which leads
        // to the default rate.
        const qint64 rate = piece.mid(5).toLongLong(&ok, 10);
        // A rate the WAV header cannot hold speaks at the usual rate rather than not at all.
        if (!ok || rate < 1 || rate > std::numeric_limits<qint32>::max()) return kDefaultRate;
        return rate;
    }
    return kDefaultRate;
}

}  // namespace tolveramin
