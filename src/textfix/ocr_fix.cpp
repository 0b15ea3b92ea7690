/*
 * Repairs a recognised line in fixed stages: fix() drops vertical bars, turns a Latin "i" into the
 * Ukrainian letter when asked to, sends each run of letters and digits through fixWord(), then
 * tidies blanks and trims the ends. Each stage reads what the stage before it left, so their order
 * matters. The patterns are built once, at first use, and no other state outlives a call.
 * looksUkrainian() stands apart and only inspects its text.
 */
#include "textfix/ocr_fix.h"

#include "core/text.h"
#include "textfix/word_table.h"

#include <QHash>
#include <QStringList>

namespace tolveramin {
namespace {

// Latin letters that print like a Cyrillic one. "n", "r", "u" and "b" map to the letters
// they resemble in print (п, г, и, ь), not to their sounds; "i" and "l" have no entry.
const QHash<QChar, QChar>& latinLookalikes()
{
    // Case is part of the key: "B" gives "В" but "b" gives "ь", and capital "N", "R" and "U" have
    // no entry, so a lookup must not fold case.
    static const QHash<QChar, QChar> table{
        {u'a', u'а'}, {u'e', u'е'}, {u'o', u'о'}, {u'p', u'р'}, {u'c', u'с'}, {u'x', u'х'},
        {u'y', u'у'}, {u'k', u'к'}, {u'n', u'п'}, {u'r', u'г'}, {u'u', u'и'}, {u'b', u'ь'},
        {u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}, {u'E', u'Е'}, {u'H', u'Н'}, {u'K', u'К'},
        {u'M', u'М'}, {u'O', u'О'}, {u'P', u'Р'}, {u'T', u'Т'}, {u'X', u'Х'}, {u'Y', u'У'},
    };
    return table;
}

struct DigitLetters {
    QChar digit;
    QChar lower;
    QChar upper;
};
constexpr DigitLetters kDigits[] = {
    {u'0', u'о', u'О'},
    {u'3', u'з', u'З'},
    {u'6', u'б', u'Б'},
};

const text::Regex& wordPattern()
{
    static const text::Regex pattern =
        textfix::fixedPattern(QStringLiteral("[A-Za-zА-Яа-яЁёІіЇїЄєҐґ0-9]+"));
    return pattern;
}

struct Replacement {
    text::Regex pattern;
    QString with;
};

const std::vector<Replacement>& ukrainianRules()
{
    static const std::vector<Replacement> rules = [] {
        std::vector<Replacement> r;
        // Has to run before fixWord(), whose table has no "i": "вiн" becomes "він" here and is
        // then wholly Cyrillic.
        r.push_back({textfix::fixedPattern(QStringLiteral(
                         "(?<=[А-Яа-яЁёІіЇїЄєҐґ'’])i|i(?=[А-Яа-яЁёІіЇїЄєҐґ])")),
                     QStringLiteral("і")});
        // A capital needs a Cyrillic letter or apostrophe before it, or a small letter after it:
        // "Iван" changes, a lone "I" stays.
        r.push_back({textfix::fixedPattern(QStringLiteral("(?<=[А-Яа-яЁёІіЇїЄєҐґ'’])I|I(?=[а-яёіїєґ])")),
                     QStringLiteral("І")});
        return r;
    }();
    return rules;
}

const std::vector<Replacement>& spacingRules()
{
    static const std::vector<Replacement> rules = [] {
        std::vector<Replacement> r;
        r.push_back({textfix::fixedPattern(QStringLiteral("\\s+([,.!?…:;])")), QStringLiteral("$1")});
        // The full stop is left out here so that "т.е." keeps its form; the next rule parts only a
        // small letter from a capital, as in "дома.Он".
        r.push_back({textfix::fixedPattern(QStringLiteral("([,;:!?…])(?=[А-Яа-яЁё])")), QStringLiteral("$1 ")});
        r.push_back({textfix::fixedPattern(QStringLiteral("(?<=[а-яё])\\.(?=[А-ЯЁ])")), QStringLiteral(". ")});
        // Joins "кто- то" but leaves "да - нет", where a blank stands before the hyphen.
        r.push_back({textfix::fixedPattern(QStringLiteral("(?<=[а-яё])- (?=[а-яё])")), QStringLiteral("-")});
        // Also closes the gap a removed bar leaves: "а | б" arrives here with two blanks.
        r.push_back({textfix::fixedPattern(QStringLiteral("\\s{2,}")), QStringLiteral(" ")});
        return r;
    }();
    return rules;
}

bool isCyrillic(const QString& grapheme)
{
    if (grapheme.isEmpty()) return false;
    // One code point outside the block is enough to fail, so a letter with a combining accent
    // counts as not Cyrillic.
    for (char32_t c : grapheme.toUcs4())
        if (c < 0x0400 || c > 0x04FF) return false;
    return true;
}

bool isUpperLetter(const QString& grapheme)
{
    if (grapheme.isEmpty()) return false;
    const char32_t c = grapheme.toUcs4().value(0);
    return QChar::isLetter(c) && QChar::isUpper(c);
}

bool isSpaceToTrim(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

}  // namespace

QString OCRFix::fixWord(const QString& word)
{
    const QStringList chars = text::graphemes(word);
    qsizetype cyrillic = 0;
    for (const QString& c : chars)
        if (isCyrillic(c)) ++cyrillic;
    const qsizetype others = chars.size() - cyrillic;
    // A tie is still repaired: "3а" has one of each and becomes "За", while "3D" has no Cyrillic
    // letter and stays.
    if (cyrillic == 0 || others == 0 || others > cyrillic) return word;

    QString out;
    out.reserve(word.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QString& c = chars[i];
        if (c.size() == 1) {
            const auto latin = latinLookalikes().constFind(c[0]);
            if (latin != latinLookalikes().constEnd()) {
                out += *latin;
                continue;
            }
            const DigitLetters* digit = nullptr;
            for (const auto& d : kDigits)
                if (d.digit == c[0]) digit = &d;
            if (digit) {
                // Neighbours are read from the input, not from `out`. "м0ре" gives "море"; a digit
                // at the start takes the capital, so "3аяц" gives "Заяц".
                const bool upper = i == 0 || isUpperLetter(chars[i - 1])
                    || (i + 1 < chars.size() && isUpperLetter(chars[i + 1]));
                out += upper ? digit->upper : digit->lower;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString OCRFix::fix(const QString& input, bool ukrainian)
{
    QString text = input;
    text.remove(u'|');
    if (ukrainian) {
        for (const auto& rule : ukrainianRules()) text = rule.pattern.replaceAll(text, rule.with);
    }

    QString repaired;
    repaired.reserve(text.size());
    qsizetype copied = 0;
    // Match offsets refer to `text`, so it must not change inside this loop; whatever lies between
    // the words is copied as it is.
    for (const auto& match : wordPattern().allMatches(text)) {
        repaired += QStringView(text).mid(copied, match.start - copied);
        repaired += fixWord(text.mid(match.start, match.end - match.start));
        copied = match.end;
    }
    repaired += QStringView(text).mid(copied);

    for (const auto& rule : spacingRules()) repaired = rule.pattern.replaceAll(repaired, rule.with);

    qsizetype begin = 0;
    qsizetype end = repaired.size();
    while (begin < end && isSpaceToTrim(repaired[begin])) ++begin;
    while (end > begin && isSpaceToTrim(repaired[end - 1])) --end;
    return repaired.mid(begin, end - begin);
}

bool OCRFix::looksUkrainian(const QString& text)
{
    // A Latin "i" does not count, so "вiн" alone answers false.
    static const QString letters = QStringLiteral("іїєґІЇЄҐ");
    for (QChar c : text)
        if (letters.contains(c)) return true;
    return false;
}

}  // namespace tolveramin
