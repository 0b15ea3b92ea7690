#pragma once

#include <QString>

namespace tolveramin {

// Small text measures that line assembly, the subtitle filters and video settling share.
// Lengths count user-perceived characters, as a reader would count them. Pure; callable from
// any thread.
namespace LineText {

// The last character is one of ".", "!", "?", "…".
[[nodiscard]] bool endsSentence(const QString& text);

[[nodiscard]] qsizetype length(const QString& text);
// The first / last `count` characters (the whole text when it is shorter).
[[nodiscard]] QString left(const QString& text, qsizetype count);
[[nodiscard]] QString right(const QString& text, qsizetype count);

// The text lower-cased with only its letters and numbers kept, in order. Unlike the
// similarity's own form it does not fold "ё".
[[nodiscard]] QString letters(const QString& text);
// How many characters with the Unicode letter property the text has (digits do not count).
[[nodiscard]] qsizetype letterCount(const QString& text);

// Whether `newer` is `older` with more text at its end, allowing for recognition noise:
// false when `older` has no letters or `newer` has more than 2 letters fewer; true when
// `newer`'s letters contain `older`'s, or when the head of `newer` as long as `older` is
// similar to it (0.8 or more).
[[nodiscard]] bool extends(const QString& newer, const QString& older);

// White space other than line breaks, which are kept by trims of "blanks".
[[nodiscard]] QString trimBlanks(const QString& text);

}  // namespace LineText
}  // namespace tolveramin
