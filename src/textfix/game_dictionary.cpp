/*
 * Keeps one game's line corrections in memory, mirrors them to a JSON file per profile, and trades
 * them as packs together with the pronunciation entries. load() comes first: it picks the profile
 * that later saves write to. Changes go to m_fixes, the ordered list with the newest fix in front,
 * and then through save(), which rebuilds the lookup index before it touches the disk, so a fix
 * works even when writing fails. Lookups use that index, whose keys ignore case and punctuation.
 * Problems with the file reach the user through the problem text.
 */
#include "textfix/game_dictionary.h"

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "textfix/pronunciation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolveramin {
namespace {

using nlohmann::json;

// Seconds between 1970-01-01 and 2001-01-01, the reference date of stored dates.
constexpr double kReferenceDateOffset = 978307200.0;

// Seconds relative to 2001, so midnight UTC of 2 January 2001 gives 86400 and earlier dates come
// out negative; wallTime() is the inverse.
double storedDate(WallTime t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count() - kReferenceDateOffset;
}

// A stored date as a wall time; nothing for a date the clock cannot hold (the wall clock
// counts nanoseconds in 64 bits, so it ends in 2262), which no real fix can have.
std::optional<WallTime> wallTime(double stored)
{
    const double unixSeconds = stored + kReferenceDateOffset;
    constexpr double kLimit = 9.0e9;  // about the year 2255, inside the clock's range
    // Must stay ahead of the cast: converting a NaN or an out-of-range double to the clock's
    // integer count is undefined behaviour.
    if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > kLimit) return std::nullopt;
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(unixSeconds)));
}

QDateTime wallDateTime(WallTime t)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

std::string utf8(const QString& s) { return s.toStdString(); }
// Throws when the value is not a string, so callers check is_string() first.
QString qstr(const json& j) { return QString::fromStdString(j.get<std::string>()); }

// The field names and types must match what fixFromJson() demands, or a saved dictionary would be
// refused on the next load.
json fixToJson(const GameDictionary::Fix& f)
{
    return json{{"id", utf8(f.id.toString(QUuid::WithoutBraces).toUpper())},
                {"language", utf8(f.language)},
                {"source", utf8(f.source)},
                {"text", utf8(f.text)},
                {"date", storedDate(f.date)}};
}

// Gives nothing if any field is missing, has the wrong type, or holds an unparsable id or an
// out-of-range date. Extra fields are ignored.
std::optional<GameDictionary::Fix> fixFromJson(const json& j)
{
    if (!j.is_object()) return std::nullopt;
    // The contains() test has to come first, because operator[] on a const json object is
    // undefined for a missing key.
    for (const char* key : {"id", "language", "source", "text"})
        if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
    if (!j.contains("date") || !j["date"].is_number()) return std::nullopt;
    const QUuid id = QUuid::fromString(qstr(j["id"]));
    if (id.isNull()) return std::nullopt;
    const std::optional<WallTime> date = wallTime(j["date"].get<double>());
    if (!date) return std::nullopt;
    return GameDictionary::Fix{id, qstr(j["language"]), qstr(j["source"]), qstr(j["text"]), *date};
}

// All or nothing: one bad entry rejects the whole list. An empty array is valid and gives an empty
// list, which callers must tell apart from nullopt.
std::optional<QList<GameDictionary::Fix>> fixesFromJson(const json& j)
{
    if (!j.is_array()) return std::nullopt;
    QList<GameDictionary::Fix> fixes;
    for (const json& item : j) {
        auto f = fixFromJson(item);
        if (!f) return std::nullopt;
        fixes.append(std::move(*f));
    }
    return fixes;
}

json pronunciationToJson(const QList<Pronunciation::Entry>& entries)
{
    // Explicitly an array, since a default json is null and an empty list would then be written as
    // null, which the reader rejects.
    json array = json::array();
    for (const auto& e : entries)
        array.push_back({{"from", utf8(e.from)},
                         {"id", utf8(e.id.toString(QUuid::WithoutBraces).toUpper())},
                         {"to", utf8(e.to)}});
    return array;
}

// As strict as fixesFromJson(): a single malformed entry refuses the whole list.
std::optional<QList<Pronunciation::Entry>> pronunciationFromJson(const json& j)
{
    if (!j.is_array()) return std::nullopt;
    QList<Pronunciation::Entry> entries;
    for (const json& item : j) {
        if (!item.is_object()) return std::nullopt;
        for (const char* key : {"from", "id", "to"})
            if (!item.contains(key) || !item[key].is_string()) return std::nullopt;
        const QUuid id = QUuid::fromString(qstr(item["id"]));
        if (id.isNull()) return std::nullopt;
        entries.append({id, qstr(item["from"]), qstr(item["to"])});
    }
    return entries;
}

// Letters, combining marks and numbers make up words in a key; whatever else occurs, such as
// spaces, punctuation and symbols, only separates them.
bool isKeyCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier: case QChar::Letter_Other:
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

}  // namespace

GameDictionary::GameDictionary(QString folder, Pronunciation& pronunciation, const Clock& clock,
                               QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_pronunciation(pronunciation), m_clock(clock)
{
}

// Normalises a line so that small differences in the recognised text still match: lower case, ё
// folded to е, each run of other characters reduced to one space. "Don't  stop!" becomes "don t
// stop". A line without letters or digits gives an empty key, which callers treat as unusable.
QString GameDictionary::key(const QString& line)
{
    // Works on whole code points, so a character outside the 16-bit range is classified as one and
    // not as two surrogates.
    const QList<uint> lowered = text::lower(line).replace(u'ё', u'е').toUcs4();
    QString out;
    out.reserve(line.size());
    bool inWord = false;
    for (char32_t c : lowered) {
        if (isKeyCharacter(c)) {
            // The space is added only when a further word begins, so the key never starts or ends
            // with one.
            if (!inWord && !out.isEmpty()) out += u' ';
            out += QString::fromUcs4(&c, 1);
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return out;
}

QString GameDictionary::notDictionaryText()
{
    return QStringLiteral("Это не файл словаря TOLVERAMIN");
}

// The profile id goes into the path unchanged, which is why save() and load() test it with
// DataFolder::isSafeName() first.
QString GameDictionary::filePath(const QString& profile) const
{
    return m_folder + u'/' + profile + QStringLiteral(".json");
}

std::optional<QString> GameDictionary::fix(const QString& line, const QString& language) const
{
    const QString k = key(line);
    if (k.isEmpty()) return std::nullopt;
    // Must be composed exactly as in rebuild(). A key cannot contain "|", so the last one always
    // ends the language part.
    const auto it = m_index.constFind(language + u'|' + k);
    if (it == m_index.constEnd()) return std::nullopt;
    return *it;
}

// Replaces whatever fix the line had in that language, matching by key and not by exact text. A
// blank replacement therefore just deletes the fix; a source with an empty key changes nothing.
void GameDictionary::set(const QString& source, const QString& language, const QString& rawText)
{
    const QString replacement = rawText.trimmed();
    const QString k = key(source);
    if (k.isEmpty()) return;
    m_fixes.removeIf([&](const Fix& f) { return f.language == language && key(f.source) == k; });
    if (!replacement.isEmpty())
        m_fixes.prepend(Fix{QUuid::createUuid(), language, source, replacement, m_clock.wallNow()});
    save();
    Diagnostics::write(QStringLiteral("dictionary fix [%1]: %2 → %3")
                           .arg(Diagnostics::escaped(language), Diagnostics::escaped(source),
                                Diagnostics::escaped(replacement)));
}

void GameDictionary::remove(const Fix& fix)
{
    m_fixes.removeIf([&](const Fix& f) { return f.id == fix.id; });
    save();
}

// Has to run after every change of m_fixes, as fix() reads only the index.
void GameDictionary::rebuild()
{
    m_index.clear();
    for (const Fix& f : m_fixes) {
        const QString indexKey = f.language + u'|' + key(f.source);
        // The first entry wins, so if a file holds two fixes with the same key, the one nearer the
        // front, normally the newer, is used.
        if (!m_index.contains(indexKey)) m_index.insert(indexKey, f.text);
    }
    emit fixesChanged();
}

void GameDictionary::setProblem(const QString& problem)
{
    if (m_problemText == problem) return;
    m_problemText = problem;
    emit problemTextChanged();
}

void GameDictionary::save()
{
    rebuild();
    if (!DataFolder::isSafeName(m_profile)) {
        Diagnostics::write(QStringLiteral("dictionary: profile id %1 cannot name a file; fixes kept in memory")
                               .arg(Diagnostics::escaped(m_profile)));
        return;
    }
    json array = json::array();
    for (const Fix& f : m_fixes) array.push_back(fixToJson(f));
    const std::string bytes = array.dump(-1, ' ', false, json::error_handler_t::replace);

    // load() found this file unreadable and could not move it away, so writing now would destroy
    // the only copy. The problem text set there stays up.
    if (m_refusedProfile == m_profile) {
        Diagnostics::write(QStringLiteral("dictionary: not overwriting the damaged %1; fixes kept in memory")
                               .arg(filePath(m_profile)));
        return;
    }
    const Result<void> written = AtomicFile::write(filePath(m_profile), QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!written) {
        Diagnostics::write(QStringLiteral("dictionary: %1; fixes kept in memory").arg(written.failure().logText));
        setProblem(QStringLiteral("Не удалось сохранить словарь игры: исправления действуют до выхода из программы."));
        return;
    }
    // A successful write withdraws an earlier warning, including the one about a damaged file that
    // was set aside.
    setProblem(QString());
}

// Switches to another profile, dropping the previous one's fixes from memory. A missing file
// simply means an empty dictionary, with no problem reported.
void GameDictionary::load(const QString& profile)
{
    m_profile = profile;
    m_fixes.clear();
    setProblem(QString());
    if (DataFolder::isSafeName(profile)) {
        const QString path = filePath(profile);
        QFile file(path);
        if (file.exists()) {
            std::optional<QList<Fix>> read;
            // Failed reading, invalid JSON and a malformed entry all leave `read` empty and end in
            // the same branch below. Parsing is told not to throw and returns a discarded value
            // instead.
            if (const std::optional<QByteArray> bytes = AtomicFile::readCapped(path)) {
                const json parsed = json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
                if (!parsed.is_discarded()) read = fixesFromJson(parsed);
            }
            if (read) {
                m_fixes = std::move(*read);
            } else {
                const std::optional<QString> aside = AtomicFile::moveAside(path, wallDateTime(m_clock.wallNow()));
                Diagnostics::write(QStringLiteral("dictionary: unreadable %1 %2").arg(
                    path, aside ? QStringLiteral("moved to ") + *aside
                                : QStringLiteral("could not be moved aside; not writing it")));
                if (aside) {
                    setProblem(QStringLiteral("Словарь игры не прочитан: файл сохранён отдельно, словарь начат заново."));
                } else {
                    // Makes save() leave this profile's file alone; new fixes then live in memory
                    // only.
                    m_refusedProfile = profile;
                    setProblem(QStringLiteral("Словарь игры повреждён и не может быть отложен; исправления этой игры не сохраняются."));
                }
            }
        }
    }
    rebuild();
}

Result<QByteArray> GameDictionary::exportData(const QString& game) const
{
    json fixes = json::array();
    for (const Fix& f : m_fixes) fixes.push_back(fixToJson(f));
    // nlohmann's json keeps object keys sorted, as the pack wants at every level.
    const json pack{{"app", "TOLVERAMIN"},
                    {"fixes", std::move(fixes)},
                    {"game", utf8(game)},
                    {"kind", "dictionary"},
                    {"pronunciation", pronunciationToJson(m_pronunciation.entries())},
                    {"version", 1}};
    try {
        const std::string bytes = pack.dump(2, ' ', false, json::error_handler_t::replace);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    } catch (const json::exception& e) {
        return Failure{FailureKind::InvalidInput, QStringLiteral("Не удалось сохранить словарь."),
                       QStringLiteral("dictionary: export failed: %1").arg(QString::fromUtf8(e.what()))};
    }
}

// Merges a pack into the current game's fixes and the pronunciation entries. The whole pack is
// checked before anything changes, so a refused one leaves both untouched. The pack's game name is
// only reported back, not compared with the profile.
Result<GameDictionary::Imported> GameDictionary::importData(const QByteArray& data)
{
    const Failure refused{FailureKind::InvalidInput, notDictionaryText(),
                          QStringLiteral("dictionary: import refused: not a dictionary pack")};
    const json pack = json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (pack.is_discarded() || !pack.is_object()) return refused;
    for (const char* k : {"app", "game", "kind"})
        if (!pack.contains(k) || !pack[k].is_string()) return refused;
    if (!pack.contains("version") || !pack["version"].is_number_integer()) return refused;
    if (!pack.contains("fixes") || !pack.contains("pronunciation")) return refused;
    const auto fixes = fixesFromJson(pack["fixes"]);
    const auto words = pronunciationFromJson(pack["pronunciation"]);
    if (!fixes || !words) return refused;
    if (qstr(pack["app"]) != QLatin1String("TOLVERAMIN") || qstr(pack["kind"]) != QLatin1String("dictionary"))
        return refused;

    Imported imported{qstr(pack["game"]), words->size(), fixes->size()};
    // Words and fixes share these counters, and each item raises exactly one of them.
    const auto count = [&imported](bool skipped, bool replaced) {
        ++(skipped ? imported.skipped : replaced ? imported.replaced : imported.added);
    };
    for (auto it = words->crbegin(); it != words->crend(); ++it) {
        const Pronunciation::Added added = m_pronunciation.add(it->from, it->to);
        count(added == Pronunciation::Added::Skipped, added == Pronunciation::Added::Replaced);
    }
    // Runs backwards because each fix is prepended: for a pack A, B, C the order of insertion is
    // C, B, A, which leaves A, B, C at the front. If A and C share a key, C is added first and A
    // then replaces it, so the earlier entry wins, as in rebuild().
    for (auto it = fixes->crbegin(); it != fixes->crend(); ++it) {
        const QString k = key(it->source);
        if (k.isEmpty() || it->text.isEmpty()) {
            count(true, false);
            continue;
        }
        const bool replaced =
            m_fixes.removeIf([&](const Fix& f) { return f.language == it->language && key(f.source) == k; }) > 0;
        // Imported fixes get a new id and the present time; those in the pack had to be valid but
        // are not kept.
        m_fixes.prepend(Fix{QUuid::createUuid(), it->language, it->source, it->text, m_clock.wallNow()});
        count(false, replaced);
    }
    // One write for the whole import. If it fails, the import still counts as done and the problem
    // text tells the user.
    save();
    return imported;
}

}  // namespace tolveramin
