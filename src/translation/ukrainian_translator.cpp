/*
 * Translates Russian lines into Ukrainian by trying sources in turn: the cache, the chosen cloud
 * model, the local translator, then the MyMemory web service. A source that fails hands the line
 * to the next one, and the answer names the source that produced it. Results are kept by gender
 * and line, while lines the web could not translate are remembered separately; one mutex guards
 * both. It is taken inside small helpers that never suspend, so it is not held across a co_await.
 */
#include "translation/ukrainian_translator.h"

#include "core/diagnostics.h"
#include "core/service_hosts.h"
#include "core/text.h"
#include "speech/voice_settings.h"
#include "translation/ai_chat.h"
#include "translation/local_translation.h"
#include "translation/quote_trim.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace tolveramin {
namespace {

const QString kWeb = QStringLiteral("MyMemory");

Failure webFailure(FailureKind kind, const QString& userText, const QString& logText)
{
    return Failure{kind, userText, QStringLiteral("ukrainian: MyMemory ") + logText};
}

// Used for HTTP 429, for a quota flag in the reply and for a notice in place of the translation,
// so the kind is HttpStatus even when HTTP itself reported success.
Failure quotaFailure(const QString& why)
{
    return webFailure(FailureKind::HttpStatus,
                      QStringLiteral("MyMemory: закончился бесплатный лимит переводов на сегодня."), why);
}

// The reply's own status: a number or a text holding one; absent counts as 200.
int replyStatus(const QJsonObject& reply)
{
    const QJsonValue v = reply.value(QStringLiteral("responseStatus"));
    if (v.isDouble()) return v.toInt();
    if (v.isString()) {
        bool ok = false;
        const int status = v.toString().trimmed().toInt(&ok);
        // " 403 " gives 403. Text that is not a number gives 0, which readWebReply treats as a
        // refusal because it is not 200.
        return ok ? status : 0;
    }
    return 200;
}

// Texts the service puts where the translation goes when it refuses to translate.
bool isServiceNotice(const QString& text)
{
    static const char* const notices[] = {"MYMEMORY WARNING", "QUERY LENGTH LIMIT", "INVALID LANGUAGE PAIR",
                                          "PLEASE SELECT TWO DISTINCT LANGUAGES", "INVALID SOURCE LANGUAGE",
                                          "INVALID TARGET LANGUAGE"};
    // Compared as an upper-case prefix, so letter case and whatever follows the notice do not
    // matter.
    const QString upper = text.trimmed().toUpper();
    for (const char* notice : notices)
        if (upper.startsWith(QLatin1String(notice))) return true;
    return false;
}

// Checks go from the outside in: HTTP status, shape of the JSON, the status inside the reply, and
// last the text itself. A successful HTTP status alone proves nothing, since the service can
// report a refusal in the body.
Result<QString> readWebReply(const HttpResponse& response)
{
    if (response.status == 429) return quotaFailure(QStringLiteral("HTTP 429"));
    if (!response.isSuccess())
        return webFailure(FailureKind::HttpStatus, QStringLiteral("MyMemory: ошибка %1.").arg(response.status),
                          QStringLiteral("HTTP %1").arg(response.status));
    // A body that is not JSON gives a null document and then an empty object, so the lookups below
    // are harmless and the shape is tested once after them.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonObject reply = document.object();
    const QJsonValue data = reply.value(QStringLiteral("responseData"));
    const QJsonValue translated = data.toObject().value(QStringLiteral("translatedText"));
    if (!document.isObject() || !data.isObject() || !translated.isString())
        return webFailure(FailureKind::ServiceUnreachable, QStringLiteral("MyMemory: непонятный ответ сервиса."),
                          QStringLiteral("undecodable reply"));
    const int status = replyStatus(reply);
    if (reply.value(QStringLiteral("quotaFinished")).toBool() || status == 429)
        return quotaFailure(QStringLiteral("quota finished (reply status %1)").arg(status));
    if (status != 200)
        return webFailure(FailureKind::HttpStatus, QStringLiteral("MyMemory: сервис не перевёл строку (код %1).").arg(status),
                          QStringLiteral("reply status %1").arg(status));

    QString text = translated.toString();
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // "&amp;" has to come last. The text "&amp;quot;" stands for a literal "&quot;"; with "&amp;"
    // replaced first, the next step would turn it into a quote mark.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (isServiceNotice(text))
        return quotaFailure(QStringLiteral("notice instead of a translation"));
    if (text.isEmpty())
        return webFailure(FailureKind::Unknown, QStringLiteral("MyMemory вернул пустой перевод."),
                          QStringLiteral("empty translation"));
    return text;
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'…';
}

}  // namespace

// Copies the settings that translate() needs, so the coroutine does not read VoiceSettings after
// it has suspended. webAllowed is not taken from the settings here.
UkrainianTranslator::Snapshot UkrainianTranslator::snapshot(const VoiceSettings& settings, bool localReady)
{
    return Snapshot{settings.provider(), settings.localQuality(), localReady};
}

// `local` may be null; translate() then skips the offline step.
UkrainianTranslator::UkrainianTranslator(LocalTranslation* local, const Clock& clock) : m_local(local), m_clock(clock) {}

// Gender is part of the key because the same Russian line can need different verb forms in
// Ukrainian. Speaker, context and engine are not, so a cached line is returned even when these
// have changed.
QString UkrainianTranslator::cacheKey(const QString& line, Gender gender)
{
    return kGenderText.rawValue(gender) + u'|' + line;
}

qsizetype UkrainianTranslator::cacheSize() const
{
    std::lock_guard guard(m_cacheLock);
    return m_cache.size();
}

std::optional<QString> UkrainianTranslator::lookup(const QString& key) const
{
    std::lock_guard guard(m_cacheLock);
    const auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd()) return std::nullopt;
    // Returns a copy made under the lock; a reference into the hash could be invalidated by a
    // later store().
    return *it;
}

bool UkrainianTranslator::webFailedBefore(const QString& line) const
{
    std::lock_guard guard(m_cacheLock);
    return m_webFailed.contains(line);
}

// Keyed by the line alone, since the web request carries no gender. A full set is emptied at once,
// after which the forgotten lines may be tried on the web again.
void UkrainianTranslator::rememberWebFailure(const QString& line)
{
    std::lock_guard guard(m_cacheLock);
    if (m_webFailed.size() > kCacheLimit) m_webFailed.clear();
    m_webFailed.insert(line);
}

void UkrainianTranslator::store(const QString& key, const QString& line)
{
    if (line.isEmpty()) return;
    std::lock_guard guard(m_cacheLock);
    // The size is tested before the insert, so the cache can reach kCacheLimit + 1 entries; the
    // next store empties it and leaves one.
    if (m_cache.size() > kCacheLimit) m_cache.clear();
    m_cache.insert(key, line);
}

// The arguments are taken by value because they must outlive the suspensions. Failures of the
// cloud and the local translator are not reported to the caller; the failure that can come back is
// that of the web step or of its being switched off.
QCoro::Task<Result<UkrainianTranslator::Answer>> UkrainianTranslator::translate(
    QString line, std::optional<QString> speaker, Gender gender, QStringList context, TranslatorChoice engine,
    QHash<VoiceProvider, QString> keys, Snapshot settings)
{
    const QString key = cacheKey(line, gender);
    if (auto cached = lookup(key)) co_return Answer{*cached, QStringLiteral("кэш")};

    // Auto matches neither value, so the caller must resolve the choice first for a cloud model to
    // be used. A missing key gives an empty string and skips the cloud as well.
    if (engine == TranslatorChoice::Gemini || engine == TranslatorChoice::OpenAI) {
        const QString apiKey = keys.value(chatProvider(engine));
        if (!apiKey.isEmpty()) {
            const SteadyTime began = m_clock.now();
            const QString name = engine == TranslatorChoice::Gemini ? QStringLiteral("Gemini") : QStringLiteral("OpenAI");
            Result<QString> answer = co_await aiTranslate(line, speaker, gender, context, engine, apiKey);
            if (answer.ok() && !answer->isEmpty()) {
                Diagnostics::write(QStringLiteral("game %1 translate %2s")
                                       .arg(name)
                                       .arg(secondsBetween(began, m_clock.now()), 0, 'f', 2));
                store(key, *answer);
                co_return Answer{*answer, name};
            }
        }
    }

    // Any one of the three is enough. With a cloud engine, a non-local voice provider and no
    // server ready, a failed cloud request goes straight to the web.
    const bool localFirst = settings.localReady || settings.provider == VoiceProvider::Local
        || engine == TranslatorChoice::Offline;
    if (localFirst && m_local) {
        Result<LocalTranslation::Marked> local = co_await m_local->translateMarked(line, settings.localQuality);
        if (local.ok() && !local->text.isEmpty()) {
            // Just a translation with no unknown words is cached from this source. One that still
            // holds Russian words is first offered to the web.
            if (local->unknown.isEmpty()) {
                store(key, local->text);
                co_return Answer{local->text, QStringLiteral("локально")};
            }
            const qsizetype words = local->unknown.size();
            if (settings.webAllowed && !webFailedBefore(line)) {
                Result<QString> web = co_await myMemory(line);
                if (web.ok()) {
                    Diagnostics::write(QStringLiteral("ukrainian: %1 words unknown offline, the web translated the line")
                                           .arg(words));
                    store(key, *web);
                    co_return Answer{*web, kWeb};
                }
                // Spares later calls a web request that already failed for this line: they take
                // the local text directly.
                rememberWebFailure(line);
                Diagnostics::write(QStringLiteral("ukrainian: web failed (%1), %2 words stayed Russian: %3")
                                       .arg(web.failure().logText)
                                       .arg(words)
                                       .arg(local->unknown.join(u' ')));
            } else {
                Diagnostics::write(QStringLiteral("ukrainian offline: %1 words stayed Russian: %2")
                                       .arg(words)
                                       .arg(local->unknown.join(u' ')));
            }
            // Deliberately not stored: a cached mixed line would be returned at once from then on,
            // and no better translation could replace it.
            co_return Answer{local->text, QStringLiteral("локально")};
        }
    }

    // Reached when the local step was skipped, failed or gave empty text. Here the web is the last
    // source, so its failure goes to the caller and webFailedBefore() is not asked.
    if (!settings.webAllowed) co_return webSwitchedOff(QStringLiteral("RU → UK"));
    Result<QString> web = co_await myMemory(line);
    if (!web.ok()) co_return web.failure();
    store(key, *web);
    co_return Answer{*web, kWeb};
}

// Splits a line into pieces of at most kWebLimit graphemes, preferring the end of a sentence, then
// any white space, then a hard cut. If the limit were 10, "Да. Нет. Иду" would have the head "Да.
// Нет. И"; the last blank after a full stop is at index 8, giving "Да. Нет." and "Иду".
QStringList UkrainianTranslator::webPieces(const QString& line)
{
    if (text::graphemeCount(line) <= kWebLimit) return {line};
    QStringList pieces;
    QString rest = line;
    while (text::graphemeCount(rest) > kWebLimit) {
        const QString head = text::graphemePrefix(rest, kWebLimit);
        qsizetype cut = -1;
        // Searches backwards, so the longest run of whole sentences wins. i stays above 0, which
        // keeps head[i - 1] valid and makes the cut at least 1, so `rest` shrinks on each round.
        for (qsizetype i = head.size() - 1; i > 0 && cut < 0; --i)
            if (head[i].isSpace() && isSentenceEnd(head[i - 1])) cut = i;
        for (qsizetype i = head.size() - 1; i > 0 && cut < 0; --i)
            if (head[i].isSpace()) cut = i;
        // No white space to cut at: the whole head is taken. It ends between graphemes, so no
        // character is split.
        if (cut <= 0) cut = head.size();
        const QString piece = rest.left(cut).trimmed();
        if (!piece.isEmpty()) pieces.append(piece);
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty()) pieces.append(rest);
    return pieces;
}

// `pair` is the language direction as shown to the user, such as "RU → UK"; it goes into both the
// message and the log text.
Failure UkrainianTranslator::webSwitchedOff(const QString& pair)
{
    return Failure{FailureKind::Unsupported,
                   QStringLiteral("Нет переводчика %1 на этом компьютере, а веб-перевод MyMemory выключен. Включите "
                                  "веб-перевод или сохраните ключ Gemini или OpenAI.")
                       .arg(pair),
                   QStringLiteral("translation %1: no offline result and the web service is switched off").arg(pair)};
}

HttpRequest UkrainianTranslator::myMemoryRequest(const QString& piece, const QString& langpair)
{
    QUrl url = ServiceHosts::url(QStringLiteral("mymemory"), QStringLiteral("/get"));
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a "+" as it is, and form decoding reads that as
    // a blank. "&" and "%" in the line likewise arrive as text, as %26 and %25.
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(piece)));
    query.addQueryItem(QStringLiteral("langpair"), QString::fromLatin1(QUrl::toPercentEncoding(langpair)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    HttpRequest request = HttpRequest::get(url);
    // The limits hold for one piece; a line sent in three pieces can take up to three times as
    // long.
    request.transferTimeout = kWebTimeout;
    request.totalTimeout = kWebTimeout;
    return request;
}

QCoro::Task<Result<QString>> UkrainianTranslator::myMemory(QString line)
{
    co_return co_await myMemory(std::move(line), QStringLiteral("ru|uk"));
}

// Sends the pieces one after another, which keeps their order. The first failure ends the call and
// drops the pieces already translated, so a half-translated line is never returned.
QCoro::Task<Result<QString>> UkrainianTranslator::myMemory(QString line, QString langpair)
{
    QStringList translated;
    for (const QString& piece : webPieces(line)) {
        Result<HttpResponse> response = co_await HttpClient::shared().send(myMemoryRequest(piece, langpair));
        if (!response.ok()) co_return response.failure();
        Result<QString> text = readWebReply(*response);
        if (!text.ok()) co_return text.failure();
        translated.append(*text);
    }
    // A single piece is returned as the service gave it. Several are trimmed and joined with one
    // blank, because webPieces() removed the white space at the cuts.
    if (translated.size() == 1) co_return translated.front();
    for (QString& t : translated) t = t.trimmed();
    co_return translated.join(u' ');
}

QString UkrainianTranslator::systemText()
{
    return QStringLiteral(
        "Ти — перекладач-адаптатор українського дубляжу відеоігор.\n"
        "Перекладай репліку з російської на живу розмовну українську так, як її сказав би актор професійного "
        "дубляжу: природно, коротко, близько за довжиною до оригіналу, зі збереженням тону, емоцій, сленгу, "
        "гумору й грубощів.\n"
        "Зберігай рід дієслів і прикметників відповідно до статі мовця («я прийшла» — жінка, «я прийшов» — чоловік).\n"
        "Імена передавай українською (Наталия → Наталія, Николай → Микола, Майкл → Майкл).\n"
        "Відповідь — лише переклад, без лапок, імені мовця та пояснень.");
}

// An empty speaker name counts as unknown. The gender note is what lets the model follow the
// system text's rule on verb forms; for any other gender value nothing is added. All context lines
// go in, so the caller decides how many there are, while the line itself is cut at 800 graphemes.
QString UkrainianTranslator::prompt(const QString& line, const std::optional<QString>& speaker, Gender gender,
                                    const QStringList& context)
{
    QString out = QStringLiteral("Мовець: ") + (speaker && !speaker->isEmpty() ? *speaker : QStringLiteral("невідомий"));
    if (gender == Gender::Female) out += QStringLiteral(" (жінка)");
    else if (gender == Gender::Male) out += QStringLiteral(" (чоловік)");
    out += u'\n';
    if (!context.isEmpty()) {
        out += QStringLiteral("Попередні репліки сцени (російською):\n");
        QStringList lines;
        for (const QString& c : context) lines.append(QStringLiteral("— ") + c);
        out += lines.join(u'\n') + u'\n';
    }
    out += QStringLiteral("Репліка для перекладу:\n") + text::graphemePrefix(line, 800);
    return out;
}

QCoro::Task<Result<QString>> UkrainianTranslator::aiTranslate(QString line, std::optional<QString> speaker,
                                                              Gender gender, QStringList context,
                                                              TranslatorChoice engine, QString apiKey)
{
    Result<QString> answer =
        co_await AIChat::ask(engine, systemText(), prompt(line, speaker, gender, context), apiKey,
                                  kCloudTimeoutSeconds);
    if (!answer.ok()) co_return answer.failure();
    const QString trimmed = trimAnswer(*answer);
    // An answer of nothing but quote marks, such as «», is empty after trimming. Reporting it as a
    // failure makes translate() go on to the next source.
    if (trimmed.isEmpty())
        co_return Failure{FailureKind::Unknown, QStringLiteral("ИИ вернул пустой перевод."),
                          QStringLiteral("ukrainian: empty cloud answer")};
    co_return trimmed;
}

}  // namespace tolveramin
