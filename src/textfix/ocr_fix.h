#pragma once

#include <QString>

namespace tolveramin {

// Character-level repair of recognised Russian and Ukrainian subtitle text: Latin letters and
// the digits 0, 3, 6 that stand for look-alike Cyrillic letters inside Cyrillic words, stray
// vertical bars, a Latin "i"/"I" for the Ukrainian "і"/"І", and the blanks around punctuation.
// Fixed tables, no dictionary. Pure functions; callable from any thread.
namespace OCRFix {

// `ukrainian`: Ukrainian subtitles are expected, so a Latin "i" or "I" next to Cyrillic
// letters is the Ukrainian letter.
[[nodiscard]] QString fix(const QString& text, bool ukrainian);

// True when the text holds one of the letters "іїєґІЇЄҐ".
[[nodiscard]] bool looksUkrainian(const QString& text);

// Repairs one word-like run (letters and digits): when at least one character is Cyrillic,
// at least one is not, and the Cyrillic ones are at least as many, every Latin look-alike
// and every 0, 3, 6 becomes its Cyrillic letter. Otherwise the word comes back unchanged.
[[nodiscard]] QString fixWord(const QString& word);

}  // namespace OCRFix
}  // namespace tolveramin
