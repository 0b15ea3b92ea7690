/*
 * Tells a gender from the first word of a name: the table is asked first, then the ending for
 * Cyrillic names it lacks. The table is built once, on first use.
 */
#include "speakers/given_names.h"

#include "core/text.h"
#include "speakers/word_tables.h"

#include <QHash>
#include <QRegularExpression>

namespace tolveramin::GivenNames {

namespace {

const QHash<QString, Gender>& table()
{
    static const QHash<QString, Gender> names = [] {
        QHash<QString, Gender> out;
        for (const char* file : {"known_genders", "given_names"}) {
            for (const auto& [group, list] : WordTables::groups(file)) {
                const std::optional<Gender> gender =
                    group == QLatin1String("either") ? std::optional(Gender::Unknown) : kGenderText.parse(group);
                if (!gender) qFatal("speakers: %s.json names no gender \"%s\"", file, qPrintable(group));
                // insert replaces an earlier entry, so a name in both files keeps the gender from
                // given_names, which is read last.
                for (const QString& name : list) out.insert(text::lower(name), *gender);
            }
        }
        return out;
    }();
    return names;
}

}  // namespace

Gender of(const QString& name)
{
    static const QRegularExpression firstWord(QStringLiteral("^\\s*([^\\s]+)"));
    const QString word = firstWord.match(name).captured(1);
    if (word.isEmpty()) return Gender::Unknown;
    const QString lower = text::lower(word);
    // A name stored as Unknown ends the search here: «Саша» must not reach the ending rule, which
    // would make it female.
    if (const auto known = table().constFind(lower); known != table().constEnd()) return *known;
    // A Cyrillic given name of three letters or more, written as a name.
    static const QRegularExpression cyrillicName(QStringLiteral("^[А-ЯЁІЇЄҐ][а-яёіїєґ'’]{2,}$"));
    // Tested on the word as written, not lower-cased: «Зарина» passes, while «зарина» and the
    // two-letter «Ия» do not.
    if (!cyrillicName.match(word).hasMatch()) return Gender::Unknown;
    if (lower.endsWith(u'а') || lower.endsWith(u'я')) return Gender::Female;
    return Gender::Unknown;
}

}  // namespace tolveramin::GivenNames
