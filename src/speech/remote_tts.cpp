/*
 * Turns a SpeechJob into audio bytes from a cloud service. For OpenAI and ElevenLabs, synthesize
 * checks key and voice, builds the request with the matching builder and hands it to fetch, which
 * streams the answer and lets check translate a bad status into a message for the user. Azure,
 * Gemini, Cartesia and MiniMax go to the function given to the constructor. Failures travel back
 * as Result values, so a caller tests the result before it uses the bytes.
 */
#include "speech/remote_tts.h"

#include "core/service_hosts.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tolveramin {
namespace {

// Each sentence is written in the language to be spoken; the emotion and temperament texts below
// are Russian for every dubbing language.
const char* languageSentence(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian:
        return "Говори по-русски естественно и выразительно, как профессиональный актёр дубляжа в видеоигре.";
    case DubLanguage::Ukrainian:
        return "Говори українською природно й виразно, як професійний актор дубляжу відеогри.";
    case DubLanguage::Spanish:
        return "Habla en español de forma natural y expresiva, como un actor de doblaje de videojuegos.";
    case DubLanguage::Portuguese:
        return "Fale em português do Brasil de forma natural e expressiva, como um dublador de videogame.";
    }
    return "";
}

const char* emotionSentence(Emotion emotion)
{
    switch (emotion) {
    case Emotion::Neutral: return "Обычная разговорная интонация.";
    case Emotion::Excited: return "Эмоционально и энергично, с напором.";
    case Emotion::Shout: return "Громко, на крике, с сильной эмоцией.";
    case Emotion::Question: return "С явной вопросительной интонацией.";
    case Emotion::Hesitant: return "Тише, неуверенно, с паузами и запинками.";
    case Emotion::Whisper: return "Очень тихо, почти шёпотом, доверительно.";
    }
    return "";
}

// Continues the label "Характер персонажа:", hence the lower-case start. Neutral has no text, so
// openAIInstructions leaves out the label as well.
const char* temperamentText(Temperament temperament)
{
    switch (temperament) {
    case Temperament::Neutral: return "";
    case Temperament::Calm: return "спокойный, уверенный, говорит размеренно.";
    case Temperament::Nervous: return "нервный, говорит быстро и взвинченно.";
    case Temperament::Rough: return "грубый, жёсткий, с хрипотцой и напором.";
    case Temperament::Cheerful: return "весёлый, лёгкий, с улыбкой в голосе.";
    case Temperament::Cold: return "холодный, отстранённый, без лишних эмоций.";
    }
    return "";
}

// The first bytes of a body as text. A cut through the middle of a character drops that
// character only; bytes that are not UTF-8 at all give no text.
QString bodyText(const QByteArray& body, qsizetype limit)
{
    const QByteArray head = body.left(limit);
    // A UTF-8 character has at most 4 bytes, so a cut leaves at most 3 stray ones. If byte 300 is
    // the first half of a Cyrillic letter, the first pass fails and the second succeeds with 299
    // bytes. An uncut body gets a single try.
    const int cuts = body.size() > limit ? 3 : 0;
    for (int chop = 0; chop <= cuts; ++chop) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Making the QString is what runs the decoder, so hasError means something only after this
        // line. A new decoder per pass keeps an earlier error from carrying over.
        const QString text = decoder(head.left(head.size() - chop));
        if (!decoder.hasError()) return text;
    }
    return QString();
}

}  // namespace

Failure speechError(const QString& message, FailureKind kind, const QString& logText)
{
    // Without a log text of its own, a failure logs the user's message behind the "speech: "
    // prefix.
    return Failure{kind, message, logText.isEmpty() ? QStringLiteral("speech: ") + message : logText};
}

RemoteTTS::RemoteTTS(CloudSynthesis others) : m_others(std::move(others)) {}

// Success is any 2xx status. Otherwise the branches run from the most specific sign to the general
// one, and the last shows the start of the service's own answer. That text is joined after arg has
// filled in the status, so a percent sign in it is not taken for a placeholder.
Result<void> RemoteTTS::check(int status, const QByteArray& body, const QString& service)
{
    if (status >= 200 && status <= 299) return {};
    const QString text = bodyText(body, 300);
    QString message;
    FailureKind kind = FailureKind::HttpStatus;
    // The body is looked at before the status, so a key refused with, say, status 400 still counts
    // as KeyRejected.
    if (text.contains(QLatin1String("API key not valid")) || text.contains(QLatin1String("API_KEY_INVALID"))) {
        message = service + QStringLiteral(": неверный API-ключ.");
        kind = FailureKind::KeyRejected;
    } else if ((status == 401 || status == 403) && service == QLatin1String("Azure")) {
        message = QStringLiteral("Azure: неверный ключ или регион (ключ работает только в регионе своего ресурса).");
        kind = FailureKind::KeyRejected;
    } else if (status == 401 || status == 403) {
        message = service + QStringLiteral(": неверный API-ключ или у ключа нет нужных прав.");
        kind = FailureKind::KeyRejected;
    } else if (status == 402 || status == 429) {
        // The kind stays HttpStatus: the key itself was not refused.
        message = service + QStringLiteral(": закончились символы на тарифе или превышен лимит запросов.");
    } else {
        // Without a body the message ends at its full stop, as its Ukrainian pair does.
        message = (service + QStringLiteral(": ошибка %1. ").arg(status) + text).trimmed();
    }
    // The log text names service and status only; the body, which may be part of the user's
    // message, is left out of it.
    return speechError(message, kind, QStringLiteral("speech: %1 answered %2").arg(service).arg(status));
}

// Joins up to four parts: language, emotion, temperament, manner. The language sentence is present
// for each job, useEmotion governs the next two, and manner depends only on being non-empty.
QString RemoteTTS::openAIInstructions(const SpeechJob& job)
{
    QString out = QString::fromUtf8(languageSentence(job.language));
    if (job.useEmotion) {
        out += QLatin1Char(' ') + QString::fromUtf8(emotionSentence(job.emotion));
        if (job.temperament != Temperament::Neutral)
            out += QStringLiteral(" Характер персонажа: ") + QString::fromUtf8(temperamentText(job.temperament));
    }
    if (!job.manner.isEmpty()) out += QStringLiteral(" Голос и манера персонажа: ") + job.manner + QLatin1Char('.');
    return out;
}

// Maps the rate range 0.35 to 0.62 linearly onto speeds 0.7 to 1.2 and clamps what lies outside. A
// rate of 0.485 is halfway, so it gives about 0.95; a rate of 1.0 ends at 1.2.
double RemoteTTS::elevenLabsSpeed(float rate)
{
    const float part = (rate - 0.35f) / 0.27f;  // in single precision, as the service's table was made
    double s = 0.7 + 0.5 * double(part);
    // Has to be tested by itself: NaN fails both comparisons below and would reach the request
    // body.
    if (std::isnan(s)) return 1.0;  // a broken rate setting speaks at the service's normal pace
    if (s <= 0.7) s = 0.7;
    if (s > 1.2) s = 1.2;
    return s;
}

// The emotion picks a base pair, then the temperament raises one of the two: style for the lively
// ones, stability for the restrained ones. Neutral with Cheerful gives stability 0.4 and style
// 0.45. useEmotion is not read here.
QJsonObject RemoteTTS::elevenLabsVoiceSettings(const SpeechJob& job)
{
    double stability = 0.4, style = 0.35;
    switch (job.emotion) {
    case Emotion::Neutral:
    case Emotion::Question: break;
    case Emotion::Excited: stability = 0.32, style = 0.5; break;
    case Emotion::Shout: stability = 0.25, style = 0.65; break;
    case Emotion::Hesitant: stability = 0.5, style = 0.3; break;
    case Emotion::Whisper: stability = 0.55, style = 0.2; break;
    }
    switch (job.temperament) {
    case Temperament::Neutral: break;
    case Temperament::Nervous:
    // Shout with Rough reaches the cap: 0.65 + 0.15 = 0.8. Likewise Whisper with Cold gives 0.55 +
    // 0.15 = 0.7 below. The caps start to cut once a base value is raised.
    case Temperament::Rough: style = std::min(style + 0.15, 0.8); break;
    case Temperament::Cheerful: style = std::min(style + 0.1, 0.8); break;
    case Temperament::Calm:
    case Temperament::Cold: stability = std::min(stability + 0.15, 0.7); break;
    }
    return QJsonObject{{QStringLiteral("stability"), stability},
                       {QStringLiteral("similarity_boost"), 0.8},
                       {QStringLiteral("style"), style},
                       {QStringLiteral("use_speaker_boost"), true},
                       {QStringLiteral("speed"), elevenLabsSpeed(job.rate)}};
}

// The id becomes part of the URL path, so a character such as "/" or "?" could change which
// address is called. Plain ASCII ranges are compared because QChar::isLetter would also accept
// Cyrillic.
bool RemoteTTS::isValidElevenLabsVoice(const QString& id)
{
    if (id.isEmpty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'-';
    });
}

// An absent voice or key becomes an empty string here; synthesize turns such jobs away before it
// calls this builder.
Result<HttpRequest> RemoteTTS::openAIRequest(const SpeechJob& job)
{
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("gpt-4o-mini-tts")},
                           {QStringLiteral("voice"), job.voiceID.value_or(QString())},
                           {QStringLiteral("input"), job.text},
                           {QStringLiteral("instructions"), openAIInstructions(job)},
                           {QStringLiteral("response_format"), QStringLiteral("mp3")}};
    HttpRequest request = HttpRequest::post(ServiceHosts::url(QStringLiteral("openai"), QStringLiteral("/v1/audio/speech")),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
    request.headers.set("Authorization", "Bearer " + job.apiKey.value_or(QString()).toUtf8());
    request.keyService = QStringLiteral("openai");
    request.transferTimeout = std::chrono::seconds(20);
    return request;
}

Result<HttpRequest> RemoteTTS::elevenLabsRequest(const SpeechJob& job)
{
    const QString voice = job.voiceID.value_or(QString());
    // Refused before a URL exists, so nothing is sent. The accepted characters pass through the
    // percent-encoding below unchanged.
    if (!isValidElevenLabsVoice(voice))
        return speechError(QStringLiteral("ElevenLabs: неверный идентификатор голоса."), FailureKind::InvalidInput,
                           QStringLiteral("speech: ElevenLabs voice id refused"));
    QUrl url = ServiceHosts::url(QStringLiteral("elevenlabs"),
                                 QStringLiteral("/v1/text-to-speech/") + QString::fromLatin1(QUrl::toPercentEncoding(voice)));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("output_format"), QStringLiteral("mp3_44100_128"));
    url.setQuery(query);

    QJsonObject body{{QStringLiteral("text"), job.text},
                     {QStringLiteral("model_id"), job.elevenModel},
                     {QStringLiteral("voice_settings"), elevenLabsVoiceSettings(job)}};
    // The language is named only for models whose id contains "v2_5"; for others the field is
    // absent, not empty.
    if (job.elevenModel.contains(QLatin1String("v2_5"))) body.insert(QStringLiteral("language_code"), languageCode(job.language));
    HttpRequest request = HttpRequest::post(url, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
    request.headers.set("xi-api-key", job.apiKey.value_or(QString()).toUtf8());
    request.headers.set("Accept", "audio/mpeg");
    request.keyService = QStringLiteral("elevenlabs");
    request.transferTimeout = std::chrono::seconds(20);
    return request;
}

// Both parameters are taken by value, so they live in the coroutine's frame across the wait.
QCoro::Task<Result<QByteArray>> RemoteTTS::fetch(HttpRequest request, QString service)
{
    // Status and body are shared with the two handlers, whose copies of the pointer keep them
    // alive. The status starts at 0, which counts as not good, so the body limit applies until a
    // 2xx head has arrived.
    auto state = std::make_shared<std::pair<int, QByteArray>>(0, QByteArray());
    HttpStreamHandlers handlers;
    handlers.onHead = [state](const HttpResponse& head) { state->first = head.status; };
    handlers.onChunk = [state](QByteArrayView chunk) {
        const bool good = state->first >= 200 && state->first <= 299;
        // The comma with void() makes this branch return void like the end of the lambda. Audio is
        // collected without a limit.
        if (good) return state->second.append(chunk), void();
        const qsizetype room = kErrorBodyLimit - state->second.size();
        // An error body is kept up to kErrorBodyLimit and the rest dropped: with 10 bytes of room
        // left, a chunk of 50 adds its first 10.
        if (room > 0) state->second.append(chunk.first(std::min(room, chunk.size())));
    };
    const Result<HttpResponse> response = co_await HttpClient::shared().stream(std::move(request), handlers);
    // A request that got no complete answer keeps its own failure; check judges only answers that
    // arrived.
    if (!response) co_return response.failure();
    if (Result<void> checked = check(response->status, state->second, service); !checked) co_return checked.failure();
    co_return state->second;
}

QCoro::Task<Result<QByteArray>> RemoteTTS::synthesize(SpeechJob job) const
{
    const QString name = title(job.provider);
    // Key and voice are checked before the provider is looked at, so later steps may dereference
    // both.
    if (!job.apiKey) co_return speechError(QStringLiteral("Нет API-ключа для ") + name + QLatin1Char('.'));
    if (!job.voiceID) co_return speechError(QStringLiteral("Не выбран голос в ") + name + QLatin1Char('.'));
    switch (job.provider) {
    case VoiceProvider::Local:
        co_return speechError(title(VoiceProvider::Local) + QStringLiteral(": голоса работают без облачного синтеза."));
    case VoiceProvider::OpenAI: {
        Result<HttpRequest> request = openAIRequest(job);
        if (!request) co_return request.failure();
        co_return co_await fetch(std::move(*request), QStringLiteral("OpenAI"));
    }
    case VoiceProvider::ElevenLabs: {
        Result<HttpRequest> request = elevenLabsRequest(job);
        if (!request) co_return request.failure();
        co_return co_await fetch(std::move(*request), QStringLiteral("ElevenLabs"));
    }
    case VoiceProvider::Azure:
    case VoiceProvider::Gemini:
    case VoiceProvider::Cartesia:
    case VoiceProvider::MiniMax:
        break;
    }
    // An empty function would throw when called, so it is reported as Unsupported instead.
    if (!m_others)
        co_return speechError(name + QStringLiteral(": синтез этого сервиса недоступен."), FailureKind::Unsupported);
    // Copied out first: the order in which arguments are evaluated is not fixed, so reading them
    // from job in the same call that moves it could find them already emptied.
    const QString key = *job.apiKey, voice = *job.voiceID;
    co_return co_await m_others(std::move(job), key, voice);
}

}  // namespace tolveramin
