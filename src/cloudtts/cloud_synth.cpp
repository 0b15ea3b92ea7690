/*
 * Turns one speech job into audio bytes through one of four cloud services. synthesize chooses by
 * the job's provider; Gemini jobs are handed on whole, while Azure, Cartesia and MiniMax each
 * build a body, wrap it in a request with key and time limit, send it and return the sound or a
 * failure. These three share speedFactor for the pace, and each lays its own emotion table over
 * it. MiniMax alone wraps its sound in JSON, so its reply passes a status check and then hex
 * decoding.
 */
#include "cloudtts/cloud_synth.h"

#include "cloudtts/cloud_voices.h"
#include "cloudtts/gemini_speech.h"
#include "core/diagnostics.h"
#include "core/service_hosts.h"
#include "speech/remote_tts.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {

using namespace std::chrono_literals;

// Display names for messages; the lower-case ids given to ServiceHosts and `keyService` are
// separate strings.
const QString kCartesia = QStringLiteral("Cartesia");
const QString kMiniMax = QStringLiteral("MiniMax");

// The last word of the language's English name: "Brazilian Portuguese" boosts "Portuguese".
QString miniMaxBoost(DubLanguage language)
{
    // A one-word name comes back whole: "Ukrainian" boosts "Ukrainian". The Russian fallback
    // covers an empty name, which englishLanguageName does not return.
    const QStringList words = englishLanguageName(language).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("Russian") : words.last();
}

}  // namespace

QString englishLanguageName(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return QStringLiteral("Russian");
    case DubLanguage::Ukrainian: return QStringLiteral("Ukrainian");
    case DubLanguage::Spanish: return QStringLiteral("Spanish");
    case DubLanguage::Portuguese: return QStringLiteral("Brazilian Portuguese");
    }
    // Reached only by a value with no case above. There is no default label, so a compiler that
    // checks enum switches can point at a language added without a name.
    return QStringLiteral("Russian");
}

QString azureLocale(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return QStringLiteral("ru-RU");
    case DubLanguage::Ukrainian: return QStringLiteral("uk-UA");
    case DubLanguage::Spanish: return QStringLiteral("es-ES");
    // Brazilian, in step with "Brazilian Portuguese" in englishLanguageName; change the two
    // together.
    case DubLanguage::Portuguese: return QStringLiteral("pt-BR");
    }
    return QStringLiteral("ru-RU");
}

Failure unreadableReply(const QString& service, const QString& why)
{
    // The first text is for the user; the last one carries the technical reason for the log.
    return speechError(service + QStringLiteral(": не удалось прочитать ответ сервиса."), FailureKind::InvalidInput,
                       QStringLiteral("cloud voices: %1 reply %2").arg(service, why));
}

// Only a reference is kept: the GeminiSpeech must outlive this object and every Gemini line still
// in progress.
CloudSynth::CloudSynth(GeminiSpeech& gemini) : m_gemini(gemini) {}

// The arguments come by value because a coroutine keeps its parameters in its frame: references
// could dangle once the caller's temporaries are gone and the request is still awaited.
QCoro::Task<Result<QByteArray>> CloudSynth::synthesize(SpeechJob job, QString key, QString voice) const
{
    switch (job.provider) {
    case VoiceProvider::Azure: co_return co_await azure(std::move(job), std::move(key), std::move(voice));
    case VoiceProvider::Gemini: co_return co_await gemini(std::move(job), std::move(key), std::move(voice));
    case VoiceProvider::Cartesia: co_return co_await cartesia(std::move(job), std::move(key), std::move(voice));
    case VoiceProvider::MiniMax: co_return co_await miniMax(std::move(job), std::move(key), std::move(voice));
    case VoiceProvider::Local:
    case VoiceProvider::OpenAI:
    case VoiceProvider::ElevenLabs: break;
    }
    // `job` is still whole here, since only the cases that return move from it, so its provider
    // can be named in the message.
    co_return speechError(title(job.provider) + QStringLiteral(": синтез этого сервиса недоступен."),
                          FailureKind::Unsupported);
}

QCoro::Task<Result<QByteArray>> CloudSynth::gemini(SpeechJob job, QString key, QString voice) const
{
    co_return co_await m_gemini.synthesize(std::move(job), std::move(key), std::move(voice));
}

double CloudSynth::speedFactor(float rate)
{
    // Examples: a rate of 0.6 gives about 1.25; 0.24 gives 0.5, raised to 0.7; 0.96 gives 2.0,
    // lowered to 1.4.
    const double s = double(rate) / 0.48;
    // Must stand before the clamp: comparisons with NaN are false, so the clamp cannot be relied
    // on to bring it into range, and NaN would reach the request.
    if (std::isnan(s)) return 1.0;  // a broken rate setting speaks at the normal pace
    return std::clamp(s, 0.7, 1.4);
}

CloudSynth::Prosody CloudSynth::azureProsody(const SpeechJob& job)
{
    // A factor of 1.25 becomes a rate of +25, and Shout makes it +33. The factor alone spans -30
    // to +40; with the emotion's share the rate can run from -37 (Hesitant) to +48 (Shout).
    Prosody p{(speedFactor(job.rate) - 1.0) * 100.0, 0, 0};
    if (!job.useEmotion) return p;
    switch (job.emotion) {
    case Emotion::Neutral: break;
    case Emotion::Excited: p.rate += 4, p.pitch = 4, p.volume = 12; break;
    case Emotion::Shout: p.rate += 8, p.pitch = 8, p.volume = 30; break;
    case Emotion::Question: p.pitch = 3; break;
    case Emotion::Hesitant: p.rate -= 7, p.pitch = -2; break;
    case Emotion::Whisper: p.rate -= 3, p.pitch = -4, p.volume = -35; break;
    }
    return p;
}

QString CloudSynth::percent(double value)
{
    // The plus sign is forced because SSML reads a signed percentage as a change from the default.
    // Values are rounded to whole percent, so 25.4 gives "+25%", and a tiny negative value prints
    // as "-0%", which still means no change.
    return QString::asprintf("%+.0f%%", value);
}

QString CloudSynth::xmlEscaped(QString text)
{
    // The later replacements insert ampersands of their own; done after them, this one would turn
    // "&lt;" into "&amp;lt;" and the entity would be read aloud as text.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

QString CloudSynth::azureSsml(const SpeechJob& job, const QString& voice)
{
    // The lookahead wants a non-space character somewhere after the ellipsis: "Ну… ладно" gets the
    // pause, a line ending in "Ну…" does not. The Unicode option lets \s cover spaces such as the
    // no-break space, so one of those at the end does not count as more text.
    static const QRegularExpression innerEllipsis(QStringLiteral("…(?=\\s*\\S)"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    // Escape first, then insert the break tag: in the other order the tag's own brackets and
    // quotes would be escaped too. Escaping leaves the ellipsis as it is, so the pattern still
    // finds it.
    QString text = xmlEscaped(job.text);
    text.replace(innerEllipsis, QStringLiteral("…<break time='250ms'/>"));
    const Prosody p = azureProsody(job);
    const QString locale = azureLocale(job.language);
    // Joined with + and not with arg(), so a "%1" in the spoken text cannot be taken for a
    // placeholder. The voice name is escaped because it stands inside a quoted attribute. The
    // inner lang element repeats the locale so that a multilingual voice speaks the job's language
    // and not its own default.
    return QStringLiteral("<speak version='1.0' xmlns='http://www.w3.org/2001/10/synthesis' xml:lang='") + locale
        + QStringLiteral("'><voice name='") + xmlEscaped(voice) + QStringLiteral("'><lang xml:lang='") + locale
        + QStringLiteral("'><prosody rate='") + percent(p.rate) + QStringLiteral("' pitch='") + percent(p.pitch)
        + QStringLiteral("' volume='") + percent(p.volume) + QStringLiteral("'>") + text
        + QStringLiteral("</prosody></lang></voice></speak>");
}

QString CloudSynth::azureRegion(const QString& setting)
{
    // The normalised form is both checked and returned: " WestEurope " becomes "westeurope".
    const QString region = setting.trimmed().toLower();
    return ServiceHosts::isValidRegion(region) ? region : QString();
}

Result<HttpRequest> CloudSynth::azureRequest(const SpeechJob& job, const QString& key, const QString& voice)
{
    const QString region = azureRegion(job.region);
    const QUrl url = region.isEmpty()
        ? QUrl()
        : ServiceHosts::url(QStringLiteral("azure"), QStringLiteral("/cognitiveservices/v1"), region);
    // An empty QUrl is invalid, so a refused region and an address that could not be built end in
    // the same failure. The log gets the raw setting, escaped, because it may hold any characters
    // the user typed.
    if (!url.isValid())
        return speechError(QStringLiteral("Azure: укажи регион ресурса."), FailureKind::InvalidInput,
                           QStringLiteral("speech: Azure region refused: ") + Diagnostics::escaped(job.region));
    HttpRequest request = HttpRequest::post(url, azureSsml(job, voice).toUtf8(), "application/ssml+xml");
    request.headers.set("Ocp-Apim-Subscription-Key", key.toUtf8());
    request.headers.set("X-Microsoft-OutputFormat", "audio-24khz-96kbitrate-mono-mp3");
    request.headers.set("User-Agent", "TOLVERAMIN");
    request.keyService = QStringLiteral("azure");
    request.transferTimeout = 20s;
    return request;
}

QCoro::Task<Result<QByteArray>> CloudSynth::azure(SpeechJob job, QString key, QString voice)
{
    // The builder only borrows the job, so `job.region` is still there for the call below, which
    // needs the region a second time beside the request.
    Result<HttpRequest> request = azureRequest(job, key, voice);
    if (!request) co_return request.failure();
    const Result<QByteArray> body = co_await CloudVoices::azureRequest(std::move(*request), azureRegion(job.region));
    if (!body) co_return body.failure();
    // A successful reply without a single byte is reported as a voice that lacks the language;
    // passed on, it would reach the player as an empty sound.
    if (body->isEmpty()) co_return speechError(QStringLiteral("Azure: голос не поддерживает этот язык."));
    co_return *body;
}

QJsonObject CloudSynth::cartesiaBody(const SpeechJob& job, const QString& voice)
{
    // Emotion multiplies the speed here, where Azure adds percentage points: a factor of 1.25 with
    // Shout gives 1.25 * 1.05 = 1.3125. Question sounds like Neutral.
    double speed = speedFactor(job.rate), volume = 1.0;
    if (job.useEmotion) {
        switch (job.emotion) {
        case Emotion::Neutral:
        case Emotion::Question: break;
        case Emotion::Excited: speed *= 1.03, volume = 1.2; break;
        case Emotion::Shout: speed *= 1.05, volume = 1.5; break;
        case Emotion::Hesitant: speed *= 0.93, volume = 0.9; break;
        case Emotion::Whisper: speed *= 0.97, volume = 0.65; break;
        }
    }
    // The text goes in unescaped, since QJsonDocument does the JSON escaping when the request is
    // built. With the present table the speed stays between 0.651 and 1.47, so the clamp to 0.6 …
    // 1.5 takes effect only if the factors above or speedFactor's range change.
    return QJsonObject{
        {QStringLiteral("model_id"), QStringLiteral("sonic-3.6")},
        {QStringLiteral("transcript"), job.text},
        {QStringLiteral("voice"), QJsonObject{{QStringLiteral("id"), voice}}},
        {QStringLiteral("output_format"), QJsonObject{{QStringLiteral("container"), QStringLiteral("wav")},
                                                      {QStringLiteral("encoding"), QStringLiteral("pcm_s16le")},
                                                      {QStringLiteral("sample_rate"), 44100}}},
        {QStringLiteral("language"), languageCode(job.language)},
        {QStringLiteral("generation_config"),
         QJsonObject{{QStringLiteral("speed"), std::clamp(speed, 0.6, 1.5)}, {QStringLiteral("volume"), volume}}},
    };
}

// No path here returns a failure; the Result gives the three request builders the same shape.
Result<HttpRequest> CloudSynth::cartesiaRequest(const SpeechJob& job, const QString& key, const QString& voice)
{
    HttpRequest request = HttpRequest::post(ServiceHosts::url(QStringLiteral("cartesia"), QStringLiteral("/tts/bytes")),
                                            QJsonDocument(cartesiaBody(job, voice)).toJson(QJsonDocument::Compact),
                                            "application/json");
    request.headers.set("Authorization", "Bearer " + key.toUtf8());
    request.headers.set("Cartesia-Version", CloudVoices::kCartesiaVersion);
    request.keyService = QStringLiteral("cartesia");
    request.transferTimeout = 20s;
    return request;
}

QCoro::Task<Result<QByteArray>> CloudSynth::cartesia(SpeechJob job, QString key, QString voice)
{
    Result<HttpRequest> request = cartesiaRequest(job, key, voice);
    if (!request) co_return request.failure();
    // The reply body is the WAV itself, so nothing is decoded and a failure passes straight
    // through.
    co_return co_await RemoteTTS::fetch(std::move(*request), kCartesia);
}

QJsonObject CloudSynth::miniMaxBody(const SpeechJob& job, const QString& voice)
{
    // The 0.5 … 2.0 clamp is wider than speedFactor's own range and changes nothing while that
    // stays 0.7 … 1.4. Emotion leaves the speed alone for this service.
    QJsonObject setting{{QStringLiteral("voice_id"), voice},
                        {QStringLiteral("speed"), std::clamp(speedFactor(job.rate), 0.5, 2.0)},
                        {QStringLiteral("vol"), 1},
                        {QStringLiteral("pitch"), 0}};
    // insert replaces the value of an existing key, so these lines override the default volume of
    // 1. The "emotion" key is sent only for Shout and Whisper; Question and Hesitant give the same
    // request as Neutral.
    if (job.useEmotion) {
        switch (job.emotion) {
        case Emotion::Excited: setting.insert(QStringLiteral("vol"), 1.15); break;
        case Emotion::Shout:
            setting.insert(QStringLiteral("emotion"), QStringLiteral("angry"));
            setting.insert(QStringLiteral("vol"), 1.3);
            break;
        case Emotion::Whisper: setting.insert(QStringLiteral("emotion"), QStringLiteral("whisper")); break;
        case Emotion::Neutral:
        case Emotion::Question:
        case Emotion::Hesitant: break;
        }
    }
    // The reply handling in miniMax depends on two of these values: with "stream" off the answer
    // is one JSON document, and with "hex" its sound is text that fromHex can read. Change them
    // only together with that code.
    return QJsonObject{
        {QStringLiteral("model"), QStringLiteral("speech-2.6-turbo")},
        {QStringLiteral("text"), job.text},
        {QStringLiteral("stream"), false},
        {QStringLiteral("language_boost"), miniMaxBoost(job.language)},
        {QStringLiteral("output_format"), QStringLiteral("hex")},
        {QStringLiteral("voice_setting"), setting},
        {QStringLiteral("audio_setting"), QJsonObject{{QStringLiteral("format"), QStringLiteral("mp3")},
                                                      {QStringLiteral("sample_rate"), 32000},
                                                      {QStringLiteral("bitrate"), 128000},
                                                      {QStringLiteral("channel"), 1}}},
    };
}

Result<HttpRequest> CloudSynth::miniMaxRequest(const SpeechJob& job, const QString& key, const QString& voice)
{
    HttpRequest request = HttpRequest::post(ServiceHosts::url(QStringLiteral("minimax"), QStringLiteral("/v1/t2a_v2")),
                                            QJsonDocument(miniMaxBody(job, voice)).toJson(QJsonDocument::Compact),
                                            "application/json");
    request.headers.set("Authorization", "Bearer " + key.toUtf8());
    request.keyService = QStringLiteral("minimax");
    request.transferTimeout = 25s;
    return request;
}

QCoro::Task<Result<QByteArray>> CloudSynth::miniMax(SpeechJob job, QString key, QString voice)
{
    Result<HttpRequest> request = miniMaxRequest(job, key, voice);
    if (!request) co_return request.failure();
    const Result<QByteArray> body = co_await RemoteTTS::fetch(std::move(*request), kMiniMax);
    if (!body) co_return body.failure();
    // Checked before the sound is looked for, so that a refused key or an empty balance is
    // reported as such and not as a reply without sound.
    if (Result<void> status = checkMiniMax(*body); !status) co_return status.failure();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*body, &error);
    // checkMiniMax lets a body that is not a JSON object pass, so it is caught here.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return unreadableReply(kMiniMax, QStringLiteral("is no JSON object"));
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    // If "data" is missing, null or of another type, `audio` stays a non-string and the code falls
    // to the failure at the end. Empty or malformed hex ends there as well.
    const QJsonValue audio = data.isObject() ? data.toObject().value(QLatin1String("audio")) : QJsonValue();
    if (audio.isString()) {
        const std::optional<QByteArray> bytes = fromHex(audio.toString().toUtf8());
        if (bytes) co_return *bytes;
    }
    co_return speechError(QStringLiteral("MiniMax не вернул звук."));
}

Result<void> CloudSynth::checkMiniMax(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // An empty result means success: with no readable status there is nothing to report, and
    // miniMax judges the body itself.
    if (!doc.isObject()) return {};
    const QJsonValue base = doc.object().value(QLatin1String("base_resp"));
    if (!base.isObject()) return {};
    const QJsonValue code = base.toObject().value(QLatin1String("status_code"));
    // Only a whole JSON number counts as a status; a text such as "1004" or a fraction passes as
    // if none were given.
    if (!code.isDouble() || code.toDouble() != std::floor(code.toDouble())) return {};
    const qint64 status = code.toInteger();
    const QString log = QStringLiteral("speech: MiniMax status %1").arg(status);
    switch (status) {
    case 0: return {};
    case 1002:
    case 1039: return speechError(QStringLiteral("MiniMax: превышен лимит запросов."), FailureKind::HttpStatus, log);
    case 1004:
        // The one status given the KeyRejected kind, which lets callers tell a bad key from the
        // other refusals; those carry HttpStatus even when the reply itself came with HTTP 200.
        return speechError(QStringLiteral("MiniMax: неверный API-ключ (нужен ключ международного аккаунта ")
                               + QLatin1String(kMiniMaxPlatform) + QStringLiteral(")."),
                           FailureKind::KeyRejected, log);
    case 1008:
        return speechError(QStringLiteral("MiniMax: на балансе закончились средства."), FailureKind::HttpStatus, log);
    default: break;
    }
    const QJsonValue message = base.toObject().value(QLatin1String("status_msg"));
    // arg() fills only the prefix, so percent signs in the service's message stay untouched.
    // Without a message the trim removes the space left after the full stop.
    return speechError((QStringLiteral("MiniMax: ошибка %1. ").arg(status) + (message.isString() ? message.toString() : QString())).trimmed(),
                       FailureKind::HttpStatus, log);
}

std::optional<QByteArray> CloudSynth::fromHex(QByteArrayView hex)
{
    // The even length also keeps the index 2 * i + 1 below inside the text.
    if (hex.isEmpty() || hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Left uninitialized because the loop writes every byte before the buffer is returned; on a
    // bad digit the whole buffer is dropped, so no partial sound gets out.
    QByteArray out(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int high = digit(hex[2 * i]), low = digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit is the upper half of the byte: "4a" gives 4 and 10, so (4 << 4) | 10 =
        // 74.
        out[i] = char((high << 4) | low);
    }
    return out;
}

}  // namespace tolveramin
