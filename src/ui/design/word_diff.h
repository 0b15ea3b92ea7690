#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <cstddef>

namespace tolveramin {

// Marks the words that differ between a recognised subtitle and the text that was spoken
// instead (after repair), for the transcript: dropped words on the subtitle's side, added
// words on the spoken side. Words are split at plain spaces only; two words match when they
// are equal lower-cased, without punctuation at their ends, and canonically normalised. A pure
// function; any thread.
namespace WordDiff {

struct Word {
    QString text;        // exactly as written
    bool changed = false;
    bool operator==(const Word&) const = default;
};

struct Result {
    QList<Word> before;
    QList<Word> after;
};

// The longest-common-subsequence table takes (n + 1) × (m + 1) cells. Above this many, the
// common words at both ends are matched first and only the middle is compared; when even the
// middle is larger, its words all count as changed. A subtitle line has tens of words; this
// only stops a pasted page from taking a second and hundreds of megabytes on the main thread.
inline constexpr std::size_t kMaxTableCells = 250'000;

[[nodiscard]] Result compare(const QString& before, const QString& after);

// The comparison key of one word.
[[nodiscard]] QString key(const QString& word);

// The words of a text split as the comparison splits them, none marked: a line that is shown
// whole.
[[nodiscard]] QList<Word> words(const QString& text);

// The words for a view: a list of {text, changed}, drawn word by word as plain text.
[[nodiscard]] QVariantList toVariant(const QList<Word>& words);

}  // namespace WordDiff
}  // namespace tolveramin
