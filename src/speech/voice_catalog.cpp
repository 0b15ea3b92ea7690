/*
 * Turns a provider's voices, whatever their source, into one list of RemoteVoice. `voices` first
 * refuses a provider other than the local one when no key is given, then branches: the local
 * source is called directly, ElevenLabs is fetched and decoded here, OpenAI is read from a table,
 * and the remaining services go to the cloud source. Failures come back as values in the Result,
 * with a text the voice list can show. The static helpers use no object state, so VoiceListLoader
 * can ask for the main local voice without a catalogue at hand.
 */
#include "speech/voice_catalog.h"

#include "core/service_hosts.h"
#include "localtts/local_voice_engine.h"
#include "speech/remote_tts.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tolveramin {
namespace {

struct OpenAIRow {
    const char* id;
    Gender gender;
    const char* traits;
};
// Row order matters: the list keeps it, and VoiceListLoader::autoPickVoices takes the first voice
// of a gender. With this table an empty female slot gets "nova" and an empty male slot "onyx".
constexpr OpenAIRow kOpenAI[] = {
    {"nova", Gender::Female, "young bright upbeat"},   {"shimmer", Gender::Female, "soft gentle calm"},
    {"coral", Gender::Female, "warm friendly cheerful"}, {"sage", Gender::Female, "calm mature even"},
    {"alloy", Gender::Female, "even neutral"},         {"onyx", Gender::Male, "deep mature firm authoritative"},
    {"echo", Gender::Male, "calm smooth even"},        {"ash", Gender::Male, "rough firm confident"},
    {"ballad", Gender::Male, "soft gentle warm"},      {"verse", Gender::Male, "expressive lively energetic"},
    {"fable", Gender::Male, "young lively upbeat"},
};

// The first text is the same for each kind of malformed list; `why` tells them apart in the second
// one. It is worded to finish that sentence, as in "has no voices array".
Failure badList(const QString& why)
{
    return speechError(QStringLiteral("ElevenLabs: не удалось прочитать список голосов."), FailureKind::InvalidInput,
                       QStringLiteral("voices: ElevenLabs list ") + why);
}

// An optional text member: absent or null is none; any other type fails.
bool optionalText(const QJsonObject& object, const char* key, std::optional<QString>& out)
{
    // A missing key reads as Undefined, not as null, so both are tested. In these cases and on
    // failure `out` is left as the caller had it.
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

}  // namespace

VoiceCatalog::VoiceCatalog(Sources sources) : m_sources(std::move(sources)) {}

QList<RemoteVoice> VoiceCatalog::openAIVoices()
{
    QList<RemoteVoice> out;
    for (const auto& row : kOpenAI) {
        RemoteVoice v;
        v.id = QString::fromLatin1(row.id);
        // The table has no display names; "nova" becomes "Nova".
        v.name = v.id.left(1).toUpper() + v.id.mid(1);
        v.gender = row.gender;
        v.traits = QString::fromLatin1(row.traits);
        out << v;
    }
    return out;
}

QList<RemoteVoice> VoiceCatalog::fromLocal(const QList<LocalVoice>& voices)
{
    QList<RemoteVoice> out;
    // The values are matched to the members by position, so a change in the member order of
    // RemoteVoice has to be followed here.
    for (const LocalVoice& local : voices) out << RemoteVoice{local.id, local.name, local.gender, {}, {}, {}, local.traits};
    return out;
}

QString VoiceCatalog::mainLocalVoice(DubLanguage language, Gender gender)
{
    // A gender other than Female, Unknown included, gets the male id. The id is fixed text and may
    // not be in the installed list; autoPickVoices looks it up there before using it.
    if (language == DubLanguage::Ukrainian) return gender == Gender::Female ? QStringLiteral("ua_f02") : QStringLiteral("ua_m03");
    return gender == Gender::Female ? QStringLiteral("female_warm") : QStringLiteral("male_deep");
}

Result<QList<RemoteVoice>> VoiceCatalog::decodeElevenLabs(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return badList(QStringLiteral("is no JSON object"));
    const QJsonValue list = doc.object().value(QLatin1String("voices"));
    if (!list.isArray()) return badList(QStringLiteral("has no voices array"));
    QList<RemoteVoice> out;
    // The loop returns at the first malformed voice, so the caller gets either the complete list
    // or a failure, never a part of the list.
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject()) return badList(QStringLiteral("holds a voice that is no object"));
        const QJsonObject o = item.toObject();
        const QJsonValue id = o.value(QLatin1String("voice_id")), name = o.value(QLatin1String("name"));
        if (!id.isString() || !name.isString()) return badList(QStringLiteral("holds a voice without id or name"));
        RemoteVoice v;
        v.id = id.toString();
        v.name = name.toString();
        if (!optionalText(o, "category", v.category)) return badList(QStringLiteral("holds a category of another type"));
        const QJsonValue labels = o.value(QLatin1String("labels"));
        QStringList traits;
        if (!labels.isUndefined() && !labels.isNull()) {
            if (!labels.isObject()) return badList(QStringLiteral("holds labels of another type"));
            const QJsonObject l = labels.toObject();
            // Label keys are dropped and only values kept, apart from the gender. Labels
            // {"accent": "british", "age": "young", "gender": "female"} give the traits "british
            // young" and Gender::Female.
            for (auto it = l.begin(); it != l.end(); ++it) {
                if (!it.value().isString()) return badList(QStringLiteral("holds a label of another type"));
                if (it.key() == QLatin1String("gender")) {
                    const QString g = it.value().toString().toLower();
                    // Only the first letter counts, after lowering the case: "Female" and "f" are
                    // both female, while "neutral" or an empty text gives Unknown.
                    v.gender = g.startsWith(u'f') ? Gender::Female : g.startsWith(u'm') ? Gender::Male : Gender::Unknown;
                } else {
                    traits << it.value().toString();
                }
            }
        }
        v.traits = traits.join(QLatin1Char(' '));
        const QJsonValue sharing = o.value(QLatin1String("sharing"));
        if (!sharing.isUndefined() && !sharing.isNull()) {
            if (!sharing.isObject()) return badList(QStringLiteral("holds sharing of another type"));
            const QJsonObject s = sharing.toObject();
            if (!optionalText(s, "original_voice_id", v.originalID) || !optionalText(s, "public_owner_id", v.ownerID))
                return badList(QStringLiteral("holds sharing ids of another type"));
        }
        out << v;
    }
    sortByName(out);
    return out;
}

void VoiceCatalog::sortByName(QList<RemoteVoice>& voices)
{
    // A default collator compares by the default locale. Names differing only in letter case
    // compare as equal, and the stable sort then keeps them in the order they arrived.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(voices.begin(), voices.end(),
                     [&](const RemoteVoice& a, const RemoteVoice& b) { return collator.compare(a.name, b.name) < 0; });
}

QCoro::Task<Result<QList<RemoteVoice>>> VoiceCatalog::elevenLabs(QString key)
{
    HttpRequest request = HttpRequest::get(ServiceHosts::url(QStringLiteral("elevenlabs"), QStringLiteral("/v1/voices")));
    request.headers.set("xi-api-key", key.toUtf8());
    request.keyService = QStringLiteral("elevenlabs");
    request.transferTimeout = std::chrono::seconds(60);
    const Result<QByteArray> body = co_await RemoteTTS::fetch(std::move(request), QStringLiteral("ElevenLabs"));
    // A failed request is handed on unchanged; only a body that did arrive reaches the decoder.
    if (!body) co_return body.failure();
    co_return decodeElevenLabs(*body);
}

QCoro::Task<Result<QList<RemoteVoice>>> VoiceCatalog::voices(VoiceProvider provider, std::optional<QString> apiKey,
                                                              DubLanguage language, QString region) const
{
    // The branches below dereference `apiKey` without testing it again, so this check has to stay
    // ahead of the switch.
    if (provider != VoiceProvider::Local && !apiKey)
        co_return speechError(QStringLiteral("Добавь API-ключ ") + title(provider) + QLatin1Char('.'));
    switch (provider) {
    case VoiceProvider::Local:
        // The default constructor argument leaves both sources empty, and calling an empty
        // std::function throws, so each is tested before its call.
        if (!m_sources.local)
            co_return speechError(QStringLiteral("Локальные голоса не установлены — нажми «Установить» в панели «Озвучка»."));
        co_return m_sources.local(language);
    case VoiceProvider::ElevenLabs: {
        const QString key = *apiKey;
        co_return co_await elevenLabs(key);
    }
    // The table needs no request, yet the key check above applies here too: without a key the list
    // is withheld.
    case VoiceProvider::OpenAI:
        co_return openAIVoices();
    // These are listed one by one instead of under `default`, so a compiler that checks enum
    // switches can point here when a provider is added.
    case VoiceProvider::Azure:
    case VoiceProvider::Gemini:
    case VoiceProvider::Cartesia:
    case VoiceProvider::MiniMax:
        break;
    }
    if (!m_sources.cloud)
        co_return speechError(title(provider) + QStringLiteral(": список голосов этого сервиса недоступен."),
                              FailureKind::Unsupported);
    const QString key = *apiKey;
    co_return co_await m_sources.cloud(provider, key, language, region);
}

}  // namespace tolveramin
