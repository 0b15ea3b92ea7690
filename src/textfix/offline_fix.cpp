/*
 * Corrects the Cyrillic words of a line one at a time and copies what stands between them. For
 * Russian, correct() first turns a lone "л" at a sentence start into "Я". It then filters out the
 * words it must not touch, asks the spell checker about the others, and takes an answer only if
 * distance() and ocrPlausible() both accept it; otherwise the word goes out as it came in. The
 * look-alike letters come from a JSON word table, read once at first use and turned into a set of
 * pairs.
 */
#include "textfix/offline_fix.h"

#include "core/text.h"
#include "platform/spell_checker.h"
#include "textfix/word_table.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace tolveramin {
namespace {

const QSet<QString>& lookalikePairs()
{
    // "a|b" for every two letters that share a group, both ways.
    static const QSet<QString> pairs = [] {
        // Pairs do not chain: two letters that each share a group with a third are no pair unless
        // some group holds them both.
        QSet<QString> out;
        for (const QStringList& group : OfflineFix::lookalikeGroups())
            for (const QString& a : group)
                for (const QString& b : group)
                    if (a != b) out.insert(a + u'|' + b);
        return out;
    }();
    return pairs;
}

bool isLookalike(const QString& a, const QString& b)
{
    return lookalikePairs().contains(a + u'|' + b);
}

const text::Regex& firstPersonL()
{
    // The part before the letter is captured and put back by "$1": "Да. л знаю" becomes "Да. Я
    // знаю". White space must follow, so words that merely begin with "л" are left alone.
    static const text::Regex pattern =
        textfix::fixedPattern(QStringLiteral("(^|[.!?…]\\s+|—\\s*)[лЛ](?=\\s)"));
    return pattern;
}

const text::Regex& cyrillicWord()
{
    // Hyphen and apostrophes belong to the word, so "кто-нибудь" arrives whole and correct() can
    // leave it; split at the hyphen, "нибудь" would be checked by itself.
    static const text::Regex pattern =
        textfix::fixedPattern(QStringLiteral("[А-Яа-яЁёІіЇїЄєҐґ'’-]+"));
    return pattern;
}

bool isSpaceToTrim(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Whether the text before a word ends a sentence (or is empty), blanks aside.
bool atSentenceStart(QStringView before)
{
    qsizetype end = before.size();
    while (end > 0 && isSpaceToTrim(before[end - 1])) --end;
    if (end == 0) return true;
    static const QString marks = QStringLiteral(".!?…:—\"«");
    return marks.contains(before[end - 1]);
}

bool startsUpper(const QString& word)
{
    const char32_t first = word.toUcs4().value(0);
    return QChar::isLetter(first) && QChar::isUpper(first);
}

QString capitalized(const QString& word)
{
    const QStringList chars = text::graphemes(word);
    if (chars.isEmpty()) return word;
    return text::upper(chars.front()) + word.mid(chars.front().size());
}

}  // namespace

const QList<QStringList>& OfflineFix::lookalikeGroups()
{
    static const QList<QStringList> groups = [] {
        QList<QStringList> out;
        for (const QJsonValue& group : textfix::readWordTable(QStringLiteral(":/tolveramin/textfix/lookalike.json"))) {
            QStringList letters;
            for (const QJsonValue& letter : group.toArray()) letters.append(letter.toString());
            out.append(letters);
        }
        return out;
    }();
    return groups;
}

int OfflineFix::distance(const QString& a, const QString& b)
{
    const QStringList x = text::graphemes(a);
    const QStringList y = text::graphemes(b);
    if (x.isEmpty()) return int(y.size());
    if (y.isEmpty()) return int(x.size());
    // One row of the table is enough: after pass i, `row[j]` is the distance between the first i
    // characters of `a` and the first j of `b`.
    std::vector<int> row(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        // Keeps the previous pass's value at j - 1, which the inner loop has already overwritten
        // when it needs it.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

bool OfflineFix::ocrPlausible(const QString& a, const QString& b)
{
    const QStringList x = text::graphemes(a);
    const QStringList y = text::graphemes(b);
    const qsizetype gap = std::abs(x.size() - y.size());
    // No letters are compared here, so "дом" and "окна" pass; a caller needs distance() as well,
    // as correct() does.
    if (gap == 1) return true;
    if (gap > 1) return false;
    for (qsizetype i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && !isLookalike(x[i], y[i])) return false;
    return true;
}

QString OfflineFix::correct(const QString& input, const QString& language,
                            const QSet<QString>& protectedWords, SpellChecker& checker)
{
    // Done ahead of the word loop, which skips words under 4 letters. All match offsets below
    // refer to `text`, not to `input`.
    const QString text = language == QLatin1String("ru")
        ? firstPersonL().replaceAll(input, QStringLiteral("$1Я"))
        : input;

    QSet<QString> protectedLower;
    for (const QString& w : protectedWords) protectedLower.insert(text::lower(w));

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const auto& match : cyrillicWord().allMatches(text)) {
        out += QStringView(text).mid(copied, match.start - copied);
        copied = match.end;
        const QString word = text.mid(match.start, match.end - match.start);
        out += [&]() -> QString {
            const qsizetype length = text::graphemeCount(word);
            if (length < 4) return word;
            const QString lower = text::lower(word);
            if (protectedLower.contains(lower)) return word;
            if (word.contains(u'-')) return word;
            const bool upper = startsUpper(word);
            // A capital inside a sentence may mark a name; at a sentence start it tells nothing,
            // so there the word is still checked.
            if (upper && !atSentenceStart(QStringView(text).left(match.start))) return word;
            if (checker.isCorrect(word, language)) return word;
            const auto correction = checker.correction(word, language);
            if (!correction) return word;
            // Whether `candidate` differs from the word as a recognition error would.
            auto close = [&](const QString& candidate) {
                const qsizetype corrected = text::graphemeCount(candidate);
                // A cheap early exit, looser than ocrPlausible(), which allows a length difference
                // of one at most.
                if (corrected < length - 2 || corrected > length + 2) return false;
                const QString candidateLower = text::lower(candidate);
                // For "жлут" (4 letters) the limit is one edit: "ждут" is at distance 1 and passes
                // if "л" and "д" are a look-alike pair. From 7 letters on the limit is two.
                return distance(lower, candidateLower) <= (length <= 6 ? 1 : 2) && ocrPlausible(lower, candidateLower);
            };
            if (!close(*correction)) return word;
            // A look-alike letter swapped is a guess at the word: «жлут» may be «жнут» or «ждут».
            // It is a repair only when no other correction on offer is as close.
            const QString correctionLower = text::lower(*correction);
            if (text::graphemeCount(*correction) == length) {
                // Compared in lower case, so the correction itself in other capitals is no rival.
                // One true rival is enough to leave the word as it was read.
                for (const QString& other : checker.suggestions(word, language))
                    if (text::graphemeCount(other) == length && text::lower(other) != correctionLower && close(other))
                        return word;
            }
            // Gives the first letter its capital back even when the correction is in lower case.
            return upper ? capitalized(*correction) : *correction;
        }();
    }
    out += QStringView(text).mid(copied);
    return out;
}

}  // namespace tolveramin
