/*
 * Splits both texts into words, gives each word a comparison key, and marks as changed the words
 * outside a longest common subsequence of the two key lists. The key lists run parallel to the
 * word lists, so one index serves both and the displayed text stays untouched. A pair too large
 * for one table first loses its matching head and tail, and only the middle goes through the
 * table.
 */
#include "ui/design/word_diff.h"

#include "core/text.h"

#include <QChar>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tolveramin {
namespace {

QList<WordDiff::Word> split(const QString& text)
{
    QList<WordDiff::Word> words;
    // Skipping empty parts means that doubled, leading or trailing spaces make no words. A tab or
    // line break is no separator and stays inside its word.
    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) words.append({piece, false});
    return words;
}

// Marks A[a0, a1) against B[b0, b1) exactly: fill the table from the end, walk it from the
// start, and on a tie pass over the word of the first text.
void markRange(QList<WordDiff::Word>& a, const QStringList& keysA, qsizetype a0, qsizetype a1,
               QList<WordDiff::Word>& b, const QStringList& keysB, qsizetype b0, qsizetype b1)
{
    const qsizetype n = a1 - a0;
    const qsizetype m = b1 - b0;
    // Every word in the range starts as changed and the walk below clears the matched ones, so
    // with one side empty the early return leaves the other side fully marked.
    for (qsizetype i = a0; i < a1; ++i) a[i].changed = true;
    for (qsizetype j = b0; j < b1; ++j) b[j].changed = true;
    if (n == 0 || m == 0) return;
    const std::size_t cols = std::size_t(m) + 1;
    std::vector<int> table((std::size_t(n) + 1) * cols, 0);
    // at(i, j) is the length of the longest common subsequence of the words from i and from j to
    // the end. The extra row and column stay 0 and stand for an exhausted side.
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return table[std::size_t(i) * cols + j]; };
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = keysA[a0 + i] == keysB[b0 + j] ? at(i + 1, j + 1) + 1
                                                      : std::max(at(i + 1, j), at(i, j + 1));
    qsizetype i = 0, j = 0;
    // For "a b" against "b a" both skips promise 1, so the tie passes over the first "a", "b" is
    // matched, and the later "a" stays changed.
    while (i < n && j < m) {
        if (keysA[a0 + i] == keysB[b0 + j]) {
            a[a0 + i].changed = false;
            b[b0 + j].changed = false;
            ++i;
            ++j;
        } else if (at(i + 1, j) < at(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
}

}  // namespace

QString WordDiff::key(const QString& word)
{
    // Working on whole code points keeps a character outside the basic plane from being tested as
    // two halves. A word made of punctuation alone ends with an empty key, so "..." and "—" match
    // each other.
    const QList<uint> scalars = text::lower(word).toUcs4();
    qsizetype first = 0, last = scalars.size();
    while (first < last && QChar::isPunct(char32_t(scalars[first]))) ++first;
    while (last > first && QChar::isPunct(char32_t(scalars[last - 1]))) --last;
    const QList<uint> kept = scalars.mid(first, last - first);
    return text::nfc(QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()));
}

WordDiff::Result WordDiff::compare(const QString& before, const QString& after)
{
    Result result{split(before), split(after)};
    QStringList keysA, keysB;
    for (const Word& w : result.before) keysA << key(w.text);
    for (const Word& w : result.after) keysB << key(w.text);
    const qsizetype n = keysA.size(), m = keysB.size();
    const auto cells = [](qsizetype rows, qsizetype cols) {
        return (std::size_t(rows) + 1) * (std::size_t(cols) + 1);
    };
    if (cells(n, m) <= kMaxTableCells) {
        markRange(result.before, keysA, 0, n, result.after, keysB, 0, m);
        return result;
    }
    // The tail is bounded by what the head left, so no word is matched twice. For "a a" against
    // "a" the head is 1 and the tail stays 0; without the bound midB would be -1.
    qsizetype head = 0;
    while (head < n && head < m && keysA[head] == keysB[head]) ++head;
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head && keysA[n - 1 - tail] == keysB[m - 1 - tail]) ++tail;
    for (qsizetype i = n - tail; i < n; ++i) result.before[i].changed = false;
    for (qsizetype j = m - tail; j < m; ++j) result.after[j].changed = false;
    const qsizetype midA = n - head - tail, midB = m - head - tail;
    if (cells(midA, midB) <= kMaxTableCells) {
        markRange(result.before, keysA, head, n - tail, result.after, keysB, head, m - tail);
    } else {
        for (qsizetype i = head; i < n - tail; ++i) result.before[i].changed = true;
        for (qsizetype j = head; j < m - tail; ++j) result.after[j].changed = true;
    }
    return result;
}

QList<WordDiff::Word> WordDiff::words(const QString& text) { return split(text); }

QVariantList WordDiff::toVariant(const QList<Word>& words)
{
    QVariantList out;
    out.reserve(words.size());
    for (const Word& w : words) out << QVariantMap{{QStringLiteral("text"), w.text}, {QStringLiteral("changed"), w.changed}};
    return out;
}

}  // namespace tolveramin
