/*
 * Translates English game lines and keeps the results in a cache that is stored in the user
 * defaults. prefetch() and translate() look a line up by its normalized key; on a miss start()
 * registers a Pending entry and launches run(), and later callers for the same key wait on that
 * entry instead of sending again. run() stores a successful result, removes the entry and wakes
 * the waiters. The cache holds lines as translated, and the speaker's gender is applied on each
 * return, so one entry serves every speaker.
 */
#include "translation/game_english.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "core/user_defaults.h"
#include "platform/spell_checker.h"
#include "textfix/word_table.h"
#include "translation/fix_gender.h"
#include "translation/line_translator.h"
#include "translation/translation_tables.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

#include <optional>

namespace tolveramin {

// Wakes the callers that wait for one line in flight.
class GameEnglishLineDone : public QObject {
    Q_OBJECT
signals:
    // Emitted after Pending::result is set, so a woken caller finds its result there.
    void finished();
};

// Shared by run() and the waiters, so it outlives its place in m_inflight until the last waiter
// has read it. An empty `result` means still in flight.
class GameEnglish::Pending {
public:
    GameEnglishLineDone done;
    std::optional<Result<QString>> result;
};

namespace {

const text::Regex& whiteSpaceRuns()
{
    static const text::Regex pattern = textfix::fixedPattern(QStringLiteral("\\s+"));
    return pattern;
}

// replaceAll() reads "$1" in its replacement as a group, so a literal "$" or backslash needs a
// backslash before it.
QString templateLiteral(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7F) return false;
    return true;
}

}  // namespace

GameEnglish::GameEnglish(UserDefaults& defaults, LineTranslator& translator, SpellChecker& spelling,
                         std::function<TranslatorChoice()> gameTranslator, const Clock& clock, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_translator(translator),
      m_spelling(spelling),
      m_gameTranslator(std::move(gameTranslator)),
      m_clock(clock)
{
    // Runs in the body because load() needs m_defaults and m_clock already set.
    load();
}

GameEnglish::~GameEnglish() = default;

// Takes the stored cache whole or not at all: one value that is not a string makes all of it
// unreadable. The unreadable value is then kept under a key with the UTC time, and the cache
// starts empty.
void GameEnglish::load()
{
    const QJsonValue stored = m_defaults.value(kCacheKey);
    if (stored.isUndefined()) return;
    bool readable = stored.isObject() && !m_defaults.dataValue(kCacheKey);
    const QJsonObject object = stored.toObject();
    for (auto it = object.begin(); readable && it != object.end(); ++it)
        readable = it.value().isString();
    if (readable) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            m_cache.insert(it.key(), it.value().toString());
            // QJsonObject iterates in key order, so after a restart m_order follows the keys, not
            // the age of the entries.
            m_order.append(it.key());
        }
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_clock.wallNow().time_since_epoch()).count();
    const QString aside = kCacheKey + QStringLiteral(".corrupt-")
        + QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The copy is set before the original is removed, so the value is always under at least one
    // key.
    m_defaults.setValue(aside, stored);
    m_defaults.remove(kCacheKey);
    Diagnostics::write(QStringLiteral("game en: unreadable line cache kept as %1").arg(aside));
}

// Case, apostrophe style and spacing do not matter: " Don’t  STOP" for Spanish gives "es|don't
// stop". The names and the gender are not part of the key, so the names of the first request shape
// the stored line.
QString GameEnglish::cacheKey(const QString& line, DubLanguage target)
{
    QString normal = text::lower(line);
    normal.replace(u'’', u'\'');
    normal = whiteSpaceRuns().replaceAll(normal, QStringLiteral(" ")).trimmed();
    return languageCode(target) + u'|' + normal;
}

bool GameEnglish::isCached(const QString& line, DubLanguage target) const
{
    return m_cache.contains(cacheKey(line, target));
}

bool GameEnglish::isInFlight(const QString& line, DubLanguage target) const
{
    return m_inflight.contains(cacheKey(line, target));
}

void GameEnglish::prefetch(const QString& line, DubLanguage target, const QSet<QString>& names)
{
    const QString key = cacheKey(line, target);
    if (m_cache.contains(key) || m_inflight.contains(key)) return;
    // An empty line or a single character is not worth a request ahead of time; translate() still
    // sends one when asked.
    if (text::graphemeCount(line) <= 1) return;
    start(line, key, target, names);
}

QCoro::Task<Result<GameEnglish::Translation>> GameEnglish::translate(QString line, DubLanguage target, Gender gender,
                                                                      QSet<QString> names)
{
    const QString key = cacheKey(line, target);
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return Translation{fixGender(*it, gender, target), true};
    std::shared_ptr<Pending> pending = m_inflight.value(key);
    if (!pending) pending = start(line, key, target, names);
    // run() can finish before start() returns. Its signal has then already been sent, and waiting
    // for it would never end, so the result is checked first.
    if (!pending->result) co_await qCoro(&pending->done, &GameEnglishLineDone::finished);
    const Result<QString>& result = *pending->result;
    if (!result.ok()) co_return result.failure();
    co_return Translation{fixGender(*result, gender, target), false};
}

std::shared_ptr<GameEnglish::Pending> GameEnglish::start(const QString& line, const QString& key, DubLanguage target,
                                                         const QSet<QString>& names)
{
    auto pending = std::make_shared<Pending>();
    // The entry must be in place before run() starts: a run that finishes at once removes it, and
    // an insertion afterwards would leave a finished entry behind.
    m_inflight.insert(key, pending);
    // Names are rewritten in Cyrillic, so a target in Latin script gets the line unchanged.
    const QString sent = isLatin(target) ? line : protectNames(line, names);
    run(pending, sent, key, target);  // runs on by itself; the waiters hold `pending`
    return pending;
}

QCoro::Task<void> GameEnglish::run(std::shared_ptr<Pending> pending, QString line, QString key, DubLanguage target)
{
    // The object may be destroyed during the wait. Members are touched afterwards only if `self`
    // is still set, while the waiters get their result either way.
    QPointer<GameEnglish> self(this);
    const TranslatorChoice choice = m_gameTranslator ? m_gameTranslator() : TranslatorChoice::Auto;
    Result<QString> result = co_await m_translator.translate(line, QStringLiteral("en"), target, choice);
    if (self) {
        // The cache and m_inflight are brought up to date before the signal, so a resumed caller
        // sees the line as finished. A failure is not stored, and the next request tries again.
        if (result.ok()) remember(key, *result);
        if (m_inflight.value(key) == pending) m_inflight.remove(key);
    }
    pending->result = std::move(result);
    emit pending->done.finished();
}

void GameEnglish::remember(const QString& key, const QString& line)
{
    // An empty translation is not kept, so the line will be asked for again.
    if (line.isEmpty()) return;
    // m_order holds each cached key once, oldest first; an overwritten line keeps its place. The
    // loop below drops keys from the front until kLimit fits.
    if (!m_cache.contains(key)) m_order.append(key);
    m_cache.insert(key, line);
    while (m_order.size() > kLimit) m_cache.remove(m_order.takeFirst());
    QJsonObject object;
    for (auto it = m_cache.constBegin(); it != m_cache.constEnd(); ++it) object.insert(it.key(), it.value());
    if (!m_defaults.setDictionary(kCacheKey, object))
        Diagnostics::write(QStringLiteral("game en: the line cache could not be written; kept in memory"));
}

// Remembers both answers in memory, so the spell checker is asked once per word.
bool GameEnglish::isEnglishWord(const QString& lowerWord)
{
    if (const auto it = m_wordCache.constFind(lowerWord); it != m_wordCache.constEnd()) return *it;
    const bool english = m_spelling.isCorrect(lowerWord, QStringLiteral("en"));
    m_wordCache.insert(lowerWord, english);
    return english;
}

// Guards names that are also English words, which a translator could translate as such: if "rose"
// passes the spell check, "Rose" is sent in Cyrillic. Names whose first word is not English, that
// are shorter than 3 characters or not ASCII stay as they are. The word boundaries leave "Rosebud"
// alone.
QString GameEnglish::protectNames(const QString& line, const QSet<QString>& names)
{
    QString out = line;
    for (const QString& name : names) {
        if (text::graphemeCount(name) < 3 || !isAscii(name)) continue;
        const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
        const QString first = words.isEmpty() ? name : words.front();
        if (!isEnglishWord(text::lower(first))) continue;
        const text::Regex pattern(QStringLiteral("\\b") + text::Regex::escape(name) + QStringLiteral("\\b"));
        if (!pattern.isValid()) continue;
        out = pattern.replaceAll(out, templateLiteral(transliterate(name)));
    }
    return out;
}

const QList<QPair<QString, QString>>& GameEnglish::transliterationRules()
{
    static const auto rules = translation::wordPairs(QStringLiteral("transliteration"));
    return rules;
}

QString GameEnglish::transliterate(const QString& name)
{
    QString joined;
    for (const QString& rawPiece : name.split(u' ')) {
        const QString piece = text::lower(rawPiece);
        QString out;
        for (qsizetype i = 0; i < piece.size();) {
            bool matched = false;
            // The first matching rule wins, so the table must list a longer spelling such as "sh"
            // before its own beginning "s". A rule with an empty Latin side would match without
            // moving `i` on.
            for (const auto& [latin, cyrillic] : transliterationRules()) {
                if (QStringView(piece).mid(i).startsWith(latin)) {
                    out += cyrillic;
                    i += latin.size();
                    matched = true;
                    break;
                }
            }
            // A character without a rule, such as a digit, is copied as it is.
            if (!matched) out += piece[i++];
        }
        // Drops a final «е» from longer words: «стоне» becomes «стон», while «зое» with 3 letters
        // keeps it.
        if (text::graphemeCount(out) > 3 && out.endsWith(u'е')) out.chop(1);
        if (!out.isEmpty()) out = text::upper(out.left(1)) + out.mid(1);
        if (!joined.isEmpty()) joined += u' ';
        joined += out;
    }
    return joined;
}

QString GameEnglish::fixGender(const QString& line, Gender gender, DubLanguage language)
{
    // The qualified name is needed: a plain fixGender() would find this member and call itself.
    return tolveramin::fixGender(line, gender, language);
}

}  // namespace tolveramin

#include "game_english.moc"
