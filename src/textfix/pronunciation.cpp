/*
 * Keeps the replacement list in memory, mirrors it to the user defaults and applies it to text.
 * load() fills the list once, from the constructor; after that setEntries(), add() and remove()
 * edit it and pass through changed(), which saves, drops the compiled patterns and notifies.
 * apply() compiles the patterns again on its first call after a change. toJson() and fromJson()
 * give the list its stored form.
 */
#include "textfix/pronunciation.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "core/user_defaults.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tolveramin {

// One entry ready for use: the whole-word pattern and the replacement, already escaped as a
// template.
struct Pronunciation::Compiled {
    text::Regex pattern;
    QString replacement;
};

namespace {

QString trimBlanksAndTabs(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Only these two are trimmed; a line break or no-break space at an end stays part of the form.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(s[begin])) ++begin;
    while (end > begin && blank(s[end - 1])) --end;
    return s.mid(begin, end - begin);
}

// A replacement template that inserts `to` literally: "$" and "\" are template syntax.
QString literalTemplate(const QString& to)
{
    // For example, "5$" becomes "5\$", so the dollar sign is spoken text and not a group
    // reference.
    QString out;
    out.reserve(to.size() + 2);
    for (QChar c : to) {
        if (c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

}  // namespace

Pronunciation::Pronunciation(UserDefaults& defaults, const Clock& clock, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock)
{
    load();
}

Pronunciation::~Pronunciation() = default;

void Pronunciation::load()
{
    const QJsonValue stored = m_defaults.value(kEntriesKey);
    // Nothing stored yet: the list stays empty and no problem is reported.
    if (stored.isUndefined()) return;
    if (const auto bytes = m_defaults.dataValue(kEntriesKey)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            if (auto entries = fromJson(document.array())) {
                // Assigned directly, not through changed(), so reading the list neither writes it
                // back nor marks it dirty.
                m_entries = std::move(*entries);
                return;
            }
        }
    }
    // Keep what could not be read where the next change cannot overwrite it.
    const QString stamp = QDateTime::fromSecsSinceEpoch(
                              std::chrono::duration_cast<std::chrono::seconds>(
                                  m_clock.wallNow().time_since_epoch()).count(), Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = kEntriesKey + QStringLiteral(".corrupt-") + stamp;
    // Saves the raw value, whatever its type, and does so before the key is removed, so the data
    // is under one of the two keys throughout.
    m_defaults.setValue(aside, stored);
    m_defaults.remove(kEntriesKey);
    Diagnostics::write(QStringLiteral("pronunciation: unreadable stored list kept as %1").arg(aside));
    m_problemText = QStringLiteral("Словарь произношения не прочитан: прежний список сохранён отдельно, "
                                   "новый начат пустым.");
}

void Pronunciation::changed()
{
    const QByteArray bytes = QJsonDocument(toJson(m_entries)).toJson(QJsonDocument::Compact);
    if (!m_defaults.setData(kEntriesKey, bytes))
        Diagnostics::write(QStringLiteral("pronunciation: the list could not be written; kept in memory"));
    // Must come before the listener and the signal: a handler that calls apply() would otherwise
    // get the old patterns.
    m_compiled.reset();
    // The flag is read at this moment, so a caller storing a remote list has to keep it set until
    // setEntries() returns. The dirty mark is set before the listener runs, which can therefore
    // rely on it.
    if (!m_applyingRemote) {
        m_defaults.setBool(kDirtyKey, true);
        if (m_onLocalChange) m_onLocalChange();
    }
    emit entriesChanged();
}

void Pronunciation::setEntries(QList<Entry> entries)
{
    // Taken as given: forms are not trimmed, duplicates stay, and an identical list still counts
    // as a change.
    m_entries = std::move(entries);
    changed();
}

Pronunciation::Added Pronunciation::add(const QString& rawFrom, const QString& rawTo)
{
    const QString from = trimBlanksAndTabs(rawFrom);
    const QString to = trimBlanksAndTabs(rawTo);
    if (from.isEmpty() || to.isEmpty()) return Added::Skipped;
    const QString key = text::lower(from);
    // Removes every entry of that form, not just the first, since setEntries() and load() let
    // duplicates in. The new entry gets a fresh id, so the id of a replaced one is no longer
    // valid.
    const bool replaced = m_entries.removeIf([&key](const Entry& e) { return text::lower(e.from) == key; }) > 0;
    m_entries.prepend(Entry{QUuid::createUuid(), from, to});
    changed();
    return replaced ? Added::Replaced : Added::New;
}

void Pronunciation::remove(const QUuid& id)
{
    if (m_entries.removeIf([&id](const Entry& e) { return e.id == id; }) > 0) changed();
}

QString Pronunciation::apply(const QString& input) const
{
    if (m_entries.isEmpty()) return input;
    if (!m_compiled) {
        QList<Entry> sorted = m_entries;
        // Longer forms go first so that "Йорк" cannot alter the text before "Нью Йорк" has
        // matched. The stable sort keeps list order among equal lengths, so there the entry nearer
        // the front wins.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return text::graphemeCount(a.from) > text::graphemeCount(b.from);
        });
        auto compiled = std::make_shared<std::vector<Compiled>>();
        compiled->reserve(sorted.size());
        for (const Entry& e : sorted) {
            // Escaping makes the written form literal, so the dots of "т.е." match only dots. The
            // look-arounds keep "кот" from matching inside "котик".
            text::Regex pattern(QStringLiteral("(?<![\\p{L}\\p{N}])") + text::Regex::escape(e.from)
                                    + QStringLiteral("(?![\\p{L}\\p{N}])"),
                                text::Regex::CaseInsensitive);
            if (!pattern.isValid()) continue;  // user text that still does not compile: skipped
            compiled->push_back(Compiled{std::move(pattern), literalTemplate(e.to)});
        }
        m_compiled = std::move(compiled);
    }
    QString out = input;
    // Replacements run one after another on the same text, so a later pattern sees earlier
    // results: with "котик" → "кот" and "кот" → "к+от", the word "котик" ends as "к+от".
    for (const Compiled& c : *m_compiled) out = c.pattern.replaceAll(out, c.replacement);
    return out;
}

QJsonArray Pronunciation::toJson(const QList<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& e : entries) {
        array.append(QJsonObject{
            {QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("from"), e.from},
            {QStringLiteral("to"), e.to},
        });
    }
    return array;
}

std::optional<QList<Pronunciation::Entry>> Pronunciation::fromJson(const QJsonArray& array)
{
    QList<Entry> entries;
    entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        // One bad entry rejects the whole array; a shortened list would be taken for the full one
        // and saved over it. An empty array is valid and gives an empty list.
        if (!value.isObject()) return std::nullopt;
        const QJsonObject o = value.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue from = o.value(QStringLiteral("from"));
        const QJsonValue to = o.value(QStringLiteral("to"));
        if (!id.isString() || !from.isString() || !to.isString()) return std::nullopt;
        const QUuid uuid = QUuid::fromString(id.toString());
        // fromString() returns a null id for malformed text, so this is the format check.
        if (uuid.isNull()) return std::nullopt;
        entries.append(Entry{uuid, from.toString(), to.toString()});
    }
    return entries;
}

}  // namespace tolveramin
