/*
 * Measures and compares subtitle text in user-perceived characters instead of UTF-16 units. The
 * length and cutting functions scan the text first: if each unit stands alone, plain QString sizes
 * and cuts are exact, otherwise the slower grapheme helpers do the work. The growth test builds on
 * them, after reducing both texts to lower-case letters and numbers.
 */
#include "reader/line_text.h"

#include "core/text.h"
#include "core/text_similarity.h"

namespace tolveramin::LineText {

namespace {

// Code units that are one user-perceived character on their own and never join a
// neighbour: Latin up to the combining marks, Cyrillic without its combining marks, and the
// general punctuation block without its joiners. Subtitles are nearly always made of these,
// so counting them needs no break iterator.
bool isSimpleUnit(char16_t c)
{
    if (c == u'\r') return false;  // CR LF is one character
    if (c < 0x0300) return true;
    if ((c >= 0x0400 && c <= 0x0482) || (c >= 0x048A && c <= 0x052F)) return true;
    return c >= 0x2010 && c <= 0x205E;
}

// One unit outside the simple ranges, such as half of a surrogate pair, sends the whole text down
// the grapheme path.
bool isSimple(const QString& text)
{
    for (const QChar c : text)
        if (!isSimpleUnit(c.unicode())) return false;
    return true;
}

}  // namespace

bool endsSentence(const QString& text)
{
    if (text.isEmpty()) return false;
    // A closing quote or a space after the period gives false.
    const QChar last = text.back();
    return last == u'.' || last == u'!' || last == u'?' || last == u'…';
}

qsizetype length(const QString& text)
{
    return isSimple(text) ? text.size() : text::graphemeCount(text);
}

QString left(const QString& text, qsizetype count)
{
    if (count <= 0) return QString();
    if (isSimple(text)) return text.left(count);
    return text::graphemePrefix(text, count);
}

QString right(const QString& text, qsizetype count)
{
    if (count <= 0) return QString();
    if (isSimple(text)) return text.right(count);
    // For 5 characters and a count of 2, the tail starts where the first 3 end, so no character is
    // split.
    const qsizetype total = text::graphemeCount(text);
    if (count >= total) return text;
    return text.mid(text::graphemePrefix(text, total - count).size());
}

QString letters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    text::forEachCodePoint(text, [&](char32_t cp) {
        // Combining marks go too: a letter stored as base plus mark loses the mark, its
        // precomposed form keeps it.
        if (!QChar::isLetterOrNumber(cp)) return;
        const char32_t lowered = QChar::toLower(cp);
        if (QChar::requiresSurrogates(lowered)) {
            out += QChar(QChar::highSurrogate(lowered));
            out += QChar(QChar::lowSurrogate(lowered));
        } else {
            out += QChar(char16_t(lowered));
        }
    });
    return out;
}

qsizetype letterCount(const QString& text)
{
    qsizetype n = 0;
    text::forEachCodePoint(text, [&](char32_t cp) {
        if (QChar::isLetter(cp)) ++n;
    });
    return n;
}

bool extends(const QString& newer, const QString& older)
{
    const QString lo = letters(older);
    if (lo.isEmpty()) return false;
    const QString ln = letters(newer);
    const qsizetype lengthOld = length(lo);
    // With 9 old letters, 7 new ones still pass and 6 do not.
    if (length(ln) < lengthOld - 2) return false;
    if (ln.contains(lo)) return true;
    // Cutting to the old length keeps the added text from lowering the ratio: 10 old letters
    // against 40 new are compared on the first 10.
    return TextSimilarity::ratio(left(ln, lengthOld), lo) >= 0.8;
}

QString trimBlanks(const QString& text)
{
    auto blank = [](QChar c) {
        return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x2028)
            && c != QChar(0x2029) && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85);
    };
    // In a text of blanks alone the two ends meet, which gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

}  // namespace tolveramin::LineText
