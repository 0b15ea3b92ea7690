/*
 * Splits a line into words and punctuation marks and, after each «я», changes up to four following
 * words to the speaker's gender. fixGender() walks the tokens and decides where to stop, convert()
 * finds the new form of one word, first in the word tables and then by its ending, and the changes
 * are collected and written into the line at the end. The tables, sets and the pattern are built
 * on first use and only read afterwards.
 */
#include "translation/fix_gender.h"

#include "core/text.h"
#include "textfix/word_table.h"
#include "translation/translation_tables.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace tolveramin {
namespace {

struct Table {
    QHash<QString, QString> toFemale;
    QHash<QString, QString> toMale;  // the first masculine form listed for a feminine one
};

Table makeTable(const QList<QPair<QString, QString>>& pairs)
{
    Table t;
    for (const auto& [male, female] : pairs) {
        // When a masculine form is listed twice the later feminine form wins here, whereas toMale
        // keeps the earlier entry.
        t.toFemale.insert(male, female);
        if (!t.toMale.contains(female)) t.toMale.insert(female, male);
    }
    return t;
}

const Table& russian()
{
    static const Table t = makeTable(GenderTables::russianFemale());
    return t;
}

const Table& ukrainian()
{
    static const Table t = makeTable(GenderTables::ukrainianFemale());
    return t;
}

const QSet<QString>& particleSet()
{
    // Both iterators must come from the same list; they do, because particles() returns a
    // reference to one static object.
    static const QSet<QString> s(GenderTables::particles().cbegin(), GenderTables::particles().cend());
    return s;
}

const QSet<QString>& stopSet()
{
    static const QSet<QString> s(GenderTables::stops().cbegin(), GenderTables::stops().cend());
    return s;
}

// An apostrophe is part of a word, so «п'ять» is one token. Digits and quotes match nothing: they
// neither end the look nor use up one of the four places.
const text::Regex& tokenPattern()
{
    static const text::Regex pattern = textfix::fixedPattern(QStringLiteral("[\\p{L}'’]+|[.!?…,;:—–\\-]"));
    return pattern;
}

// `verbDone` says that the word counts as the verb of the phrase; convert() then stops guessing by
// endings.
struct Converted {
    QString word;
    bool verbDone;
};

bool endsWithOneOf(const QString& w, const QString& letters)
{
    return !w.isEmpty() && letters.contains(w.back());
}

// The letter before the last `tail` letters is one of `letters`.
bool letterBefore(const QString& w, qsizetype tail, const QString& letters)
{
    // The size test keeps the index from going below zero when the word is no longer than its
    // tail.
    return w.size() > tail && letters.contains(w[w.size() - tail - 1]);
}

// Expects `w` in lower case and returns nothing when the word should stay. The table is asked
// first, even after the verb, so «готов» in «был готов» can still change. A listed pair also
// overrides the ending rules, which would turn «пошёл» into «пошёла».
std::optional<Converted> convert(const QString& w, bool female, DubLanguage language, bool verbDone)
{
    if (isLatin(language)) return std::nullopt;
    const bool uk = language == DubLanguage::Ukrainian;
    const Table& table = uk ? ukrainian() : russian();
    const qsizetype length = text::graphemeCount(w);
    if (female) {
        // A masculine form ending in л, в, г or р counts as the verb; any other leaves the ending
        // rules open for the next words.
        if (const auto it = table.toFemale.constFind(w); it != table.toFemale.constEnd())
            return Converted{*it, endsWithOneOf(w, QStringLiteral("лвгр"))};
        if (verbDone || length <= 2) return std::nullopt;
        if (uk) {
            // «злякався» loses three letters and becomes «злякалася»; below, «сказав» becomes
            // «сказала». The vowel test keeps out words that merely end alike, and «був», with
            // three letters, can change through the table only.
            if (w.endsWith(QStringLiteral("вся")) && letterBefore(w, 3, QStringLiteral("аеиіоу")))
                return Converted{w.chopped(3) + QStringLiteral("лася"), true};
            if (w.endsWith(u'в') && letterBefore(w, 1, QStringLiteral("аеиіоу")) && length > 3)
                return Converted{w.chopped(1) + QStringLiteral("ла"), true};
        } else {
            // «боялся» becomes «боялась», and «сказал» below becomes «сказала».
            if (w.endsWith(QStringLiteral("лся"))) return Converted{w.chopped(3) + QStringLiteral("лась"), true};
            if (w.endsWith(u'л') && letterBefore(w, 1, QStringLiteral("аеёиоуыяю")))
                return Converted{w + QStringLiteral("а"), true};
        }
        return std::nullopt;
    }
    if (const auto it = table.toMale.constFind(w); it != table.toMale.constEnd()) return Converted{*it, true};
    // Ukrainian feminine forms go back to masculine through the table alone; the endings below are
    // Russian.
    if (verbDone || uk || length <= 3) return std::nullopt;
    // «боялась» becomes «боялся»; in the next rule «сказала» just drops its last letter.
    if (w.endsWith(QStringLiteral("лась"))) return Converted{w.chopped(4) + QStringLiteral("лся"), true};
    if (w.endsWith(QStringLiteral("ла")) && letterBefore(w, 2, QStringLiteral("аеёиоуыяю")))
        return Converted{w.chopped(1), true};
    return std::nullopt;
}

bool isPunctuationToken(const QString& w)
{
    // A lone apostrophe, which the word part of the pattern also matches, counts as punctuation
    // and ends the look.
    return w.size() == 1 && !w[0].isLetter();
}

QString withCaseOf(const QString& replacement, const QString& token)
{
    // The tables and rules work in lower case, so a capital at the start is put back: «Был» gives
    // «Была».
    if (token.isEmpty() || replacement.isEmpty() || !token[0].isUpper()) return replacement;
    return text::upper(replacement.left(1)) + replacement.mid(1);
}

}  // namespace

namespace GenderTables {

const QList<QPair<QString, QString>>& russianFemale()
{
    static const auto t = translation::wordPairs(QStringLiteral("ru_female"));
    return t;
}

const QList<QPair<QString, QString>>& ukrainianFemale()
{
    static const auto t = translation::wordPairs(QStringLiteral("uk_female"));
    return t;
}

const QStringList& particles()
{
    static const auto t = translation::wordList(QStringLiteral("particles"));
    return t;
}

const QStringList& stops()
{
    static const auto t = translation::wordList(QStringLiteral("stops"));
    return t;
}

}  // namespace GenderTables

QString fixGender(const QString& line, Gender gender, DubLanguage language)
{
    if (gender == Gender::Unknown || isLatin(language)) return line;
    const bool female = gender == Gender::Female;
    const std::vector<text::Regex::Match> tokens = tokenPattern().allMatches(line);

    struct Change {
        qsizetype start;
        qsizetype end;
        QString with;
    };
    std::vector<Change> changes;
    std::size_t i = 0;
    while (i < tokens.size()) {
        if (text::lower(tokens[i].groups.value(0)) != QStringLiteral("я")) {
            ++i;
            continue;
        }
        bool verbDone = false;
        std::size_t next = i + 1;
        // tokens.size() means that nothing ended the look before the window ran out.
        std::size_t stoppedAt = tokens.size();
        for (; next < tokens.size() && next <= i + 4; ++next) {
            const QString token = tokens[next].groups.value(0);
            const QString w = text::lower(token);
            // Stop words are tested before convert(), so they never change, whereas a particle is
            // passed over only if convert() has no form for it. Particles use up places in the
            // window too.
            if (isPunctuationToken(w) || stopSet().contains(w)) {
                stoppedAt = next;
                break;
            }
            if (const auto converted = convert(w, female, language, verbDone)) {
                changes.push_back({tokens[next].start, tokens[next].end, withCaseOf(converted->word, token)});
                verbDone = verbDone || converted->verbDone;
                continue;
            }
            if (particleSet().contains(w)) continue;
            stoppedAt = next;
            break;
        }
        // Resume where the look stopped (that token may itself be «я»), or after the window.
        i = stoppedAt < tokens.size() ? stoppedAt : next;
    }
    QString out = line;
    // Goes from the last change to the first, because a replacement shifts everything behind it.
    // In «я был готов» the word at 6–11 is replaced first, and 2–5 still points at «был».
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) out.replace(it->start, it->end - it->start, it->with);
    return out;
}

}  // namespace tolveramin
