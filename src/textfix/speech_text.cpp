/*
 * Rewrites a subtitle line in three independent passes. punctuation() runs an ordered list of
 * regular expressions and trims the ends, calmCaps() judges the line as a whole before it looks at
 * single pieces, and stressMarks() scans once for "+". The rule list is built on first use and
 * only read afterwards, so the passes share no changing state.
 */
#include "textfix/speech_text.h"

#include "core/text.h"
#include "textfix/word_table.h"

#include <QStringList>

#include <vector>

namespace tolveramin {
namespace {

struct Replacement {
    text::Regex pattern;
    QString with;
};

// The order matters, because a rule sees the text that the earlier ones left. The blank rule comes
// last: "——" first becomes two padded dashes with a double blank between them, which that rule
// then closes.
const std::vector<Replacement>& punctuationRules()
{
    static const std::vector<Replacement> rules = [] {
        std::vector<Replacement> r;
        auto add = [&r](const char16_t* pattern, const char16_t* with) {
            r.push_back({textfix::fixedPattern(QString::fromUtf16(pattern)), QString::fromUtf16(with)});
        };
        add(u"\\.{3,}|…+", u"…");
        add(u"[?!]*\\?[?!]*!+[?!]*|[?!]*![?!]*\\?+[?!]*", u"?!");
        add(u"!{2,}", u"!");
        add(u"\\?{2,}", u"?");
        add(u"([!?])\\.+", u"$1");
        add(u"\\s*[—–]\\s*", u" — ");
        add(u"\\s{2,}", u" ");
        return r;
    }();
    return rules;
}

bool isSpaceToTrim(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceToTrim(text[begin])) ++begin;
    while (end > begin && isSpaceToTrim(text[end - 1])) --end;
    // A text of blanks alone leaves begin == end and gives an empty string.
    return text.mid(begin, end - begin);
}

bool isSentenceEnd(char32_t c)
{
    return c == U'.' || c == U'!' || c == U'?' || c == U'…';
}

// A piece of a normal line that is lowered: at least 4 letters, all upper-case Cyrillic.
bool isShoutedCyrillicWord(const QString& piece)
{
    int letters = 0;
    for (char32_t c : piece.toUcs4()) {
        if (!QChar::isLetter(c)) continue;
        // One lower-case or non-Cyrillic letter rejects the whole piece, while marks are skipped:
        // «СТОЙ!» has 4 letters and qualifies.
        if (!QChar::isUpper(c) || c < 0x0400 || c > 0x04FF) return false;
        ++letters;
    }
    return letters >= 4;
}

bool isRussianVowel(QChar c)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюяАЕЁИОУЫЭЮЯ");
    return vowels.contains(c);
}

}  // namespace

QString SpeechText::punctuation(const QString& input)
{
    QString text = input;
    for (const auto& rule : punctuationRules()) text = rule.pattern.replaceAll(text, rule.with);
    return trimSpaces(text);
}

QString SpeechText::calmCaps(const QString& text)
{
    const QList<uint> codePoints = text.toUcs4();
    int letters = 0;
    int upper = 0;
    for (char32_t c : codePoints) {
        if (!QChar::isLetter(c)) continue;
        ++letters;
        if (QChar::isUpper(c)) ++upper;
    }

    // The comparison is strict: 7 capitals of 10 letters are not a shouted line, 8 of 10 are. The
    // letter minimum also keeps the division away from zero.
    if (letters >= 6 && double(upper) / letters > 0.7) {
        const QList<uint> lowered = text::lower(text).toUcs4();
        QString out;
        out.reserve(text.size());
        // Stays true across blanks, digits and quotes until a letter uses it up, so «СТОЙ! КТО
        // ИДЁТ?» gives «Стой! Кто идёт?».
        bool capitalizeNext = true;
        for (char32_t c : lowered) {
            if (QChar::isLetter(c)) {
                if (capitalizeNext) {
                    out += text::upper(QString::fromUcs4(&c, 1));
                    capitalizeNext = false;
                    continue;
                }
            } else if (isSentenceEnd(c)) {
                capitalizeNext = true;
            }
            out += QString::fromUcs4(&c, 1);
        }
        return out;
    }

    // Double blanks survive: they split into empty pieces, which the join puts back.
    QStringList pieces = text.split(u' ');
    for (QString& piece : pieces)
        if (isShoutedCyrillicWord(piece)) piece = text::lower(piece);
    return pieces.join(u' ');
}

QString SpeechText::stressMarks(const QString& text)
{
    if (!text.contains(u'+')) return text;
    static const QChar accent(0x0301);
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'+') {
            out += c;
            continue;
        }
        // The vowel after "+" wins over the one before it. «з+амок» comes here and skips the vowel
        // it has copied; in «за+мок» the vowel is already in `out` and needs just the accent.
        // "2+2" keeps its sign.
        if (i + 1 < text.size() && isRussianVowel(text[i + 1])) {
            out += text[i + 1];
            out += accent;
            ++i;
        } else if (i > 0 && isRussianVowel(text[i - 1])) {
            out += accent;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tolveramin
