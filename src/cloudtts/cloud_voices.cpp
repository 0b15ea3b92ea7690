/*
 * Fetches the voice lists of four speech services and turns their JSON replies into RemoteVoice
 * values. voices() picks a fetcher by provider; the fetcher builds its request through prepared(),
 * adds the key header, awaits the bytes and passes them to a static decoder that does no network
 * work. The decoders are strict: one record with a missing or mistyped member fails the whole
 * reply through badList(). Gemini differs, as its reply yields only model names: these go to the
 * shared GeminiSpeech, and the voices come from a table built into the code.
 */
#include "cloudtts/cloud_voices.h"

#include "cloudtts/cloud_synth.h"
#include "cloudtts/gemini_speech.h"
#include "core/service_hosts.h"
#include "features/l10n.h"
#include "speakers/hero_preset.h"
#include "speech/remote_tts.h"
#include "speech/voice_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

#include <span>

namespace tolveramin {
namespace {

using namespace std::chrono_literals;

// Names as messages show them. The lower-case names given to ServiceHosts and prepared() are
// separate identifiers and must not be swapped with these.
const QString kAzure = QStringLiteral("Azure");
const QString kGemini = QStringLiteral("Gemini");
const QString kCartesia = QStringLiteral("Cartesia");
const QString kMiniMax = QStringLiteral("MiniMax");

// `why` continues a sentence, so it has to start with a verb: badList(kAzure, "is no JSON array")
// gives the detail "voices: Azure list is no JSON array". The two-argument arg() fills both places
// in one pass, so a "%1" inside `why` would stay as it is.
Failure badList(const QString& service, const QString& why)
{
    return speechError(service + QStringLiteral(": не удалось прочитать список голосов."), FailureKind::InvalidInput,
                       QStringLiteral("voices: %1 list %2").arg(service, why));
}

Failure noRegion()
{
    return speechError(QStringLiteral("Azure: укажи регион ресурса (например westeurope)."));
}

// A JSON reply read as the records it holds: a required member must be there with its type, an
// optional one may be missing or null.
bool requiredText(const QJsonObject& o, const char* key, QString& out)
{
    // A missing key reads as Undefined, so the one isString() test refuses absent, null and
    // mistyped members alike. An empty string passes.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}
// False means only "present with the wrong type". When the member is absent, `out` keeps what it
// held, so callers pass a fresh optional for each record.
bool optionalText(const QJsonObject& o, const char* key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}
// Appends to `out` and may leave it half filled when a later item is no string; callers drop the
// whole record on false.
bool optionalTexts(const QJsonObject& o, const char* key, QStringList& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isArray()) return false;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) return false;
        out << item.toString();
    }
    return true;
}
// An optional array of objects; absent or null is empty.
bool optionalRecords(const QJsonObject& o, const char* key, QList<QJsonObject>& out)
{
    // Appends like optionalTexts(), so `out` has to come in empty.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isArray()) return false;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isObject()) return false;
        out << item.toObject();
    }
    return true;
}

// Accepts an array or an object at the top; each decoder checks for the shape it needs. An empty
// body is a parse error and gives nullopt.
std::optional<QJsonDocument> parse(const QByteArray& body)
{
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return doc;
}

// `service` is the same lower-case name the fetcher gives to ServiceHosts, so host and key stay
// paired. A new fetcher should go through here as well, or it loses the time-out and the key's
// service name.
HttpRequest prepared(HttpRequest request, const char* service)
{
    request.keyService = QLatin1String(service);
    request.transferTimeout = 20s;
    return request;
}

// guessGender() looks up single lower-case runs of letters, so an entry with a capital, a space, a
// hyphen or a digit could never match.
const QSet<QString>& femaleWords()
{
    static const QSet<QString> words{"female", "woman", "women", "lady", "girl", "queen", "sister", "mother", "mom",
                                     "bride", "belle", "princess", "grandma", "wife", "girlfriend", "madam",
                                     QString::fromUtf8("женский"), QString::fromUtf8("девушка")};
    return words;
}

// "male" does not match inside "female", because whole words are compared. The entries follow the
// same form as the female ones.
const QSet<QString>& maleWords()
{
    static const QSet<QString> words{"male", "man", "men", "gentleman", "boy", "guy", "king", "brother", "father",
                                     "dad", "uncle", "grandpa", "husband", "boyfriend", "sir", "lad",
                                     QString::fromUtf8("мужской"), QString::fromUtf8("парень")};
    return words;
}

// MiniMax's system voices are named after their language: "Russian_ReliableMan".
QString miniMaxWord(DubLanguage language)
{
    // Only the last word of the language's English name counts: "Brazilian Portuguese" would give
    // "Portuguese". An empty name must not give an empty word, since every id starts with an empty
    // string and all system voices would then pass as the language's own; hence the fallback.
    const QStringList words = englishLanguageName(language).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("Russian") : words.last();
}

}  // namespace

// Keeps a reference, so the GeminiSpeech has to outlive this object and any gemini() call still
// waiting for its reply.
CloudVoices::CloudVoices(GeminiSpeech& gemini) : m_gemini(gemini) {}

QCoro::Task<Result<QList<RemoteVoice>>> CloudVoices::voices(VoiceProvider provider, QString key, DubLanguage language,
                                                             QString region) const
{
    switch (provider) {
    case VoiceProvider::Azure: co_return co_await azure(std::move(key), std::move(region), language);
    case VoiceProvider::Gemini: co_return co_await gemini(std::move(key));
    case VoiceProvider::Cartesia: co_return co_await cartesia(std::move(key), language);
    case VoiceProvider::MiniMax: co_return co_await miniMax(std::move(key), language);
    // These providers have no list here and leave the switch for the Unsupported failure below.
    // They are named rather than caught by a default, so that compiler warnings can point out a
    // provider added later.
    case VoiceProvider::Local:
    case VoiceProvider::OpenAI:
    case VoiceProvider::ElevenLabs: break;
    }
    co_return speechError(title(provider) + QStringLiteral(": список голосов этого сервиса недоступен."),
                          FailureKind::Unsupported);
}

Failure CloudVoices::azureRegionNotFound(const QString& region)
{
    return speechError(QStringLiteral("Azure: нет такого региона «") + region
                           + QStringLiteral("». Посмотри регион в портале Azure → ресурс Speech → Keys and Endpoint "
                                            "(например westeurope)."),
                       FailureKind::ServiceUnreachable, QStringLiteral("speech: Azure region %1 not found").arg(region));
}

// The region is part of the Azure host name, so a failed host lookup is reported as an unknown
// region. Other failures pass through unchanged. `region` is taken by value because it is read
// after the wait.
QCoro::Task<Result<QByteArray>> CloudVoices::azureRequest(HttpRequest request, QString region)
{
    Result<QByteArray> body = co_await RemoteTTS::fetch(std::move(request), kAzure);
    if (!body && HttpClient::isHostNotFound(body.failure())) co_return azureRegionNotFound(region);
    co_return body;
}

QCoro::Task<Result<QList<RemoteVoice>>> CloudVoices::azure(QString key, QString region, DubLanguage language)
{
    // From here on the region as azureRegion() returns it is used, for the host and for the error
    // message, so the message names what was really looked up.
    const QString usable = CloudSynth::azureRegion(region);
    const QUrl url = usable.isEmpty()
        ? QUrl()
        : ServiceHosts::url(QStringLiteral("azure"), QStringLiteral("/cognitiveservices/voices/list"), usable);
    // An unusable region left a default QUrl, which is invalid, so an empty region and a URL that
    // could not be built both stop here, before the key is put into a request.
    if (!url.isValid()) co_return noRegion();
    HttpRequest request = prepared(HttpRequest::get(url), "azure");
    request.headers.set("Ocp-Apim-Subscription-Key", key.toUtf8());
    const Result<QByteArray> body = co_await azureRequest(std::move(request), usable);
    if (!body) co_return body.failure();
    co_return decodeAzure(*body, language);
}

Result<QList<RemoteVoice>> CloudVoices::decodeAzure(const QByteArray& body, DubLanguage language)
{
    const std::optional<QJsonDocument> doc = parse(body);
    if (!doc || !doc->isArray()) return badList(kAzure, QStringLiteral("is no JSON array"));
    const QString locale = azureLocale(language);
    QList<RemoteVoice> out;
    for (const QJsonValue& item : doc->array()) {
        if (!item.isObject()) return badList(kAzure, QStringLiteral("holds a voice that is no object"));
        const QJsonObject o = item.toObject();
        QString shortName, voiceLocale;
        std::optional<QString> localName, displayName, gender;
        QStringList secondary;
        // Members are checked before the language filter, so a malformed voice of another language
        // also fails the list.
        if (!requiredText(o, "ShortName", shortName) || !requiredText(o, "Locale", voiceLocale)
            || !optionalText(o, "LocalName", localName) || !optionalText(o, "DisplayName", displayName)
            || !optionalText(o, "Gender", gender) || !optionalTexts(o, "SecondaryLocaleList", secondary))
            return badList(kAzure, QStringLiteral("holds a voice without its members"));
        // Locales are compared whole. For "de-DE", a voice with the main locale "en-US" stays if
        // its secondary list holds "de-DE", while a voice that has only "de-AT" is dropped.
        if (voiceLocale != locale && !secondary.contains(locale)) continue;
        RemoteVoice v;
        v.id = shortName;
        // Falls back from LocalName to DisplayName to ShortName, but only when a member is absent
        // or null; an empty LocalName is taken as it is.
        v.name = localName.value_or(displayName.value_or(shortName));
        // A short name with a colon gets its last piece added, to tell apart variants that share a
        // name: "en-US-Ava:HD" with the local name "Ava" becomes "Ava · HD". The piece list is
        // empty when the short name is nothing but colons, so last() is guarded.
        if (shortName.contains(QLatin1Char(':'))) {
            const QStringList pieces = shortName.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            v.name += QStringLiteral(" · ") + (pieces.isEmpty() ? QString() : pieces.last());
        }
        // An absent gender compares unequal to both words and ends as Unknown, as does any other
        // spelling.
        v.gender = gender == QLatin1String("Female") ? Gender::Female
            : gender == QLatin1String("Male")        ? Gender::Male
                                                     : Gender::Unknown;
        out << v;
    }
    VoiceCatalog::sortByName(out);
    return out;
}

// Order matters: the reply is read and found to hold a speech model before anything is handed on,
// so a failed request or an empty list leaves the earlier model choice in place.
QCoro::Task<Result<QList<RemoteVoice>>> CloudVoices::gemini(QString key) const
{
    QUrl url = ServiceHosts::url(QStringLiteral("gemini"), QStringLiteral("/v1beta/models"));
    // The models are read from a single reply, hence the large page size. The guard is needed
    // because setting a query on an empty QUrl makes it a valid relative URL, which would hide
    // that no host was found.
    if (url.isValid()) url.setQuery(QStringLiteral("pageSize=1000"));
    HttpRequest request = prepared(HttpRequest::get(url), "gemini");
    request.headers.set("x-goog-api-key", key.toUtf8());
    const Result<QByteArray> body = co_await RemoteTTS::fetch(std::move(request), kGemini);
    if (!body) co_return body.failure();
    const Result<QStringList> models = decodeGeminiModels(*body);
    if (!models) co_return models.failure();
    if (models->isEmpty()) co_return speechError(QStringLiteral("Gemini: для этого ключа нет моделей озвучки (TTS)."));
    // Changes which models later synthesis tries, although this method is const: the const covers
    // the reference, not the object behind it.
    m_gemini.chooseGeminiModel(*models);
    co_return geminiVoices();
}

// An absent "models" member gives an empty list, not a failure; gemini() turns that into its own
// message.
Result<QStringList> CloudVoices::decodeGeminiModels(const QByteArray& body)
{
    const std::optional<QJsonDocument> doc = parse(body);
    if (!doc || !doc->isObject()) return badList(kGemini, QStringLiteral("is no JSON object"));
    QList<QJsonObject> models;
    if (!optionalRecords(doc->object(), "models", models)) return badList(kGemini, QStringLiteral("holds models of another type"));
    QStringList out;
    for (const QJsonObject& model : models) {
        QString name;
        if (!requiredText(model, "name", name)) return badList(kGemini, QStringLiteral("holds a model without a name"));
        // The prefix goes so that names compare equal to GeminiSpeech::defaults(), which are
        // written without it. "models/gemini-2.5-flash-preview-tts" is kept as
        // "gemini-2.5-flash-preview-tts"; "models/gemini-2.5-flash" is left out.
        name.remove(QStringLiteral("models/"));
        if (name.contains(QLatin1String("tts"))) out << name;
    }
    return out;
}

const QList<RemoteVoice>& CloudVoices::geminiVoices()
{
    // Built once by the lambda; the language rules make the first call from several threads safe
    // to race. Later calls return the same list, so a change of interface language does not reach
    // it.
    static const QList<RemoteVoice> voices = [] {
        struct Row {
            const char* id;
            const char* traits;
        };
        // The order of rows is the display order for voices that geminiOrder() does not name.
        static constexpr Row kFemale[] = {
            {"Zephyr", "bright"},         {"Kore", "firm"},          {"Leda", "youthful young"},
            {"Aoede", "breezy easy"},     {"Callirrhoe", "easy-going calm"}, {"Autonoe", "bright"},
            {"Despina", "smooth"},        {"Erinome", "clear"},      {"Laomedeia", "upbeat cheerful"},
            {"Achernar", "soft gentle"},  {"Gacrux", "mature"},      {"Pulcherrima", "forward"},
            {"Vindemiatrix", "gentle calm"}, {"Sulafat", "warm"},
        };
        static constexpr Row kMale[] = {
            {"Charon", "informative even"}, {"Puck", "upbeat lively"},    {"Fenrir", "excitable energetic"},
            {"Orus", "firm"},             {"Enceladus", "breathy soft"},  {"Iapetus", "clear"},
            {"Umbriel", "easy-going calm"}, {"Algieba", "smooth"},        {"Algenib", "gravelly rough"},
            {"Rasalgethi", "informative"}, {"Alnilam", "firm"},           {"Schedar", "even"},
            {"Achird", "friendly"},       {"Zubenelgenubi", "casual"},    {"Sadachbia", "lively"},
            {"Sadaltager", "knowledgeable wise"},
        };
        QList<RemoteVoice> out;
        auto add = [&out](std::span<const Row> rows, Gender gender) {
            QList<Row> ordered;
            // geminiOrder() drives the outer loop, so pinned voices come in its order rather than
            // the table's. An id from the other gender's table matches no row here and is passed
            // over.
            for (const QString& pinned : geminiOrder())
                for (const Row& row : rows)
                    if (pinned == QLatin1String(row.id)) ordered << row;
            // Takes the rows the first loop left out, so a voice appears once as long as
            // geminiOrder() names it once.
            for (const Row& row : rows)
                if (!geminiOrder().contains(QLatin1String(row.id))) ordered << row;
            for (const Row& row : ordered) {
                RemoteVoice v;
                v.id = QLatin1String(row.id);
                v.name = v.id;
                // A voice without an entry in geminiNames() keeps its id as its name.
                for (const auto& [voice, label] : geminiNames())
                    if (voice == v.id) v.name = L10n::tr(label);
                v.gender = gender;
                v.traits = QLatin1String(row.traits);
                out << v;
            }
        };
        add(kFemale, Gender::Female);
        add(kMale, Gender::Male);
        return out;
    }();
    return voices;
}

QCoro::Task<Result<QList<RemoteVoice>>> CloudVoices::cartesia(QString key, DubLanguage language)
{
    QList<RemoteVoice> out;
    std::optional<QString> cursor;
    // The page limit also ends the loop if the service keeps announcing more: 5 pages of 100 give
    // at most 500 voices.
    for (int page = 0; page < kCartesiaPages; ++page) {
        QUrl url = ServiceHosts::url(QStringLiteral("cartesia"), QStringLiteral("/voices"));
        // As for Gemini, a query is not set on an invalid URL, which would make it look valid.
        if (url.isValid()) {
            // The cursor is the service's own text: encoded whole, it stays one value.
            QString query = QStringLiteral("language=") + languageCode(language) + QStringLiteral("&limit=100");
            if (cursor)
                query += QStringLiteral("&starting_after=") + QString::fromLatin1(QUrl::toPercentEncoding(*cursor));
            // StrictMode takes the text as already encoded. A cursor "a&b" was written as "a%26b"
            // and reaches the service as one value instead of starting a new parameter.
            url.setQuery(query, QUrl::StrictMode);
        }
        HttpRequest request = prepared(HttpRequest::get(url), "cartesia");
        request.headers.set("Authorization", "Bearer " + key.toUtf8());
        request.headers.set("Cartesia-Version", kCartesiaVersion);
        const Result<QByteArray> body = co_await RemoteTTS::fetch(std::move(request), kCartesia);
        if (!body) co_return body.failure();
        Result<CartesiaPage> read = decodeCartesiaPage(*body);
        if (!read) co_return read.failure();
        out += read->voices;
        // Both are needed to go on: without a cursor the next request would ask for the same page
        // again.
        if (!read->hasMore || !read->nextPage) break;
        cursor = read->nextPage;
    }
    // Sorted once all pages are joined, since sorting page by page would not give one ordered
    // list.
    VoiceCatalog::sortByName(out);
    co_return out;
}

Result<CloudVoices::CartesiaPage> CloudVoices::decodeCartesiaPage(const QByteArray& body)
{
    const std::optional<QJsonDocument> doc = parse(body);
    if (!doc || !doc->isObject()) return badList(kCartesia, QStringLiteral("is no JSON object"));
    const QJsonObject o = doc->object();
    const QJsonValue data = o.value(QLatin1String("data"));
    // Unlike the optional members, "data" must be there; a reply without it is a failure, not an
    // empty page.
    if (!data.isArray()) return badList(kCartesia, QStringLiteral("has no data array"));
    CartesiaPage page;
    for (const QJsonValue& item : data.toArray()) {
        if (!item.isObject()) return badList(kCartesia, QStringLiteral("holds a voice that is no object"));
        const QJsonObject r = item.toObject();
        RemoteVoice v;
        std::optional<QString> gender, description;
        if (!requiredText(r, "id", v.id) || !requiredText(r, "name", v.name) || !optionalText(r, "gender", gender)
            || !optionalText(r, "description", description))
            return badList(kCartesia, QStringLiteral("holds a voice without its members"));
        v.gender = gender == QLatin1String("feminine") ? Gender::Female
            : gender == QLatin1String("masculine")     ? Gender::Male
                                                       : Gender::Unknown;
        v.traits = description.value_or(QString());
        page.voices << v;
    }
    const QJsonValue more = o.value(QLatin1String("has_more"));
    // Absent or null means there are no more pages. Another type, such as the string "true", fails
    // the page rather than ending the list early.
    if (!more.isUndefined() && !more.isNull() && !more.isBool()) return badList(kCartesia, QStringLiteral("has has_more of another type"));
    page.hasMore = more.toBool(false);
    if (!optionalText(o, "next_page", page.nextPage)) return badList(kCartesia, QStringLiteral("has next_page of another type"));
    return page;
}

QCoro::Task<Result<QList<RemoteVoice>>> CloudVoices::miniMax(QString key, DubLanguage language)
{
    HttpRequest request = prepared(
        HttpRequest::post(ServiceHosts::url(QStringLiteral("minimax"), QStringLiteral("/v1/get_voice")),
                          QJsonDocument(QJsonObject{{QStringLiteral("voice_type"), QStringLiteral("all")}}).toJson(QJsonDocument::Compact),
                          "application/json"),
        "minimax");
    request.headers.set("Authorization", "Bearer " + key.toUtf8());
    const Result<QByteArray> body = co_await RemoteTTS::fetch(std::move(request), kMiniMax);
    if (!body) co_return body.failure();
    // Has to come before decoding: all three voice groups are optional there, so an error reply
    // without them would read as an empty list.
    if (Result<void> status = CloudSynth::checkMiniMax(*body); !status) co_return status.failure();
    co_return decodeMiniMax(*body, language);
}

Result<QList<RemoteVoice>> CloudVoices::decodeMiniMax(const QByteArray& body, DubLanguage language)
{
    const std::optional<QJsonDocument> doc = parse(body);
    if (!doc || !doc->isObject()) return badList(kMiniMax, QStringLiteral("is no JSON object"));
    struct Record {
        QString id;
        std::optional<QString> name;
        QStringList description;
    };
    // Reads one group into `out`. A missing group is fine and stays empty; false stands for a
    // mistyped group or a bad record, and the caller then gives up the whole reply.
    auto group = [&](const char* key, QList<Record>& out) {
        QList<QJsonObject> records;
        if (!optionalRecords(doc->object(), key, records)) return false;
        for (const QJsonObject& r : records) {
            Record record;
            if (!requiredText(r, "voice_id", record.id) || !optionalText(r, "voice_name", record.name)
                || !optionalTexts(r, "description", record.description))
                return false;
            out << record;
        }
        return true;
    };
    QList<Record> system, cloned, designed;
    if (!group("system_voice", system) || !group("voice_cloning", cloned) || !group("voice_generation", designed))
        return badList(kMiniMax, QStringLiteral("holds a voice without its members"));

    const QString word = miniMaxWord(language);
    QList<Record> own;
    // The test is on the id, not the shown name: for the word "Russian", "Russian_ReliableMan" is
    // kept.
    for (const Record& r : system)
        if (r.id.startsWith(word)) own << r;
    const bool languageFound = !own.isEmpty();
    // The user's own voices come first and whatever their language. With no system voice for the
    // language, the full system list stands in, so the user still has something to pick.
    const QList<Record> chosen = cloned + designed + (languageFound ? own : system);

    QList<RemoteVoice> out;
    for (const Record& r : chosen) {
        RemoteVoice v;
        v.id = r.id;
        // Id, name and descriptions form one text, so guessGender() can find its word in any of
        // them.
        v.traits = (QStringList{r.id, r.name.value_or(QString())} + r.description).join(QLatin1Char(' '));
        // QString(r.id) makes a copy to edit; v.id keeps its underscores. With no name given,
        // "Russian_ReliableMan" becomes "Russian ReliableMan" here, and "ReliableMan" once the
        // next line takes out the language word.
        v.name = r.name ? *r.name : QString(r.id).replace(QLatin1Char('_'), QLatin1Char(' '));
        // The language word says nothing when the list is already the language's own. Otherwise it
        // is taken out only for an id that starts with it.
        if (languageFound || r.id.startsWith(word)) v.name.remove(word + QLatin1Char(' '));
        v.gender = guessGender(v.traits);
        out << v;
    }
    return out;
}

Gender CloudVoices::guessGender(const QString& text)
{
    QSet<QString> words;
    QString word;
    // The added space closes the last word, which would otherwise never be inserted. "Deep_Man 2"
    // gives "deep" and "man": underscores, digits and blanks all end a word.
    for (const QChar c : text.toLower() + QLatin1Char(' ')) {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.insert(word);
            word.clear();
        }
    }
    // Female is tested first, so a text with both "queen" and "king" comes out Female.
    if (words.intersects(femaleWords())) return Gender::Female;
    if (words.intersects(maleWords())) return Gender::Male;
    return Gender::Unknown;
}

}  // namespace tolveramin
