#pragma once

#include <QString>

namespace tolveramin {

// Reshapes subtitle text, written for the eye, so that voices read it well. Every text to be
// spoken goes through punctuation(), calmCaps(), the pronunciation replacements and
// stressMarks(), in that order: stress marks come last so that the "+" marks of the user's
// spoken forms become accents too. Pure functions; callable from any thread.
namespace SpeechText {

// Runs of "." and "…" become one "…", mixed "?"/"!" runs "?!", repeated "!" or "?" one mark,
// periods after "!"/"?" go, dashes get one blank each side, white-space runs become one
// blank; blanks and tabs are trimmed from the ends. A hyphen and two periods stay.
[[nodiscard]] QString punctuation(const QString& text);

// A shouted line (at least 6 letters, more than 70 % upper case) becomes sentence case;
// otherwise a blank-separated piece of 4 or more letters, all upper-case Cyrillic, is lowered.
// Abbreviations of up to three letters and Latin capitals stay.
[[nodiscard]] QString calmCaps(const QString& text);

// "+" before (or else after) a Russian vowel becomes a combining acute accent after that
// vowel; any other "+" stays.
[[nodiscard]] QString stressMarks(const QString& text);

}  // namespace SpeechText
}  // namespace tolveramin
