#pragma once

#include "core/dub_language.h"

#include <QString>

namespace tolveramin {

class SpeakerLabels;

// Small judgements on subtitle text that line assembly and line voicing share. Pure
// functions of their arguments, callable from any thread.
class SubtitleFilters {
public:
    // Menu and interface text (button hints, loading and saving messages, labels in
    // capitals, foreign-script text) rather than dialogue. `english`: English dialogue is
    // expected. A line with a speaker label is always dialogue.
    [[nodiscard]] static bool isInterfaceText(const QString& text, bool english,
                                              const SpeakerLabels& labels);

    // At least 2 letters, and at least 80 % of the letters are ASCII.
    [[nodiscard]] static bool isEnglishText(const QString& text);

    // A Russian or Ukrainian line shortened for speech: filler words and stutters dropped,
    // sentence starts capitalised. A line that would keep fewer than 2 letters comes back
    // unchanged.
    [[nodiscard]] static QString quickTrim(const QString& text);

    // The sentence with which a character's voice introduces itself.
    [[nodiscard]] static QString nameSample(const QString& name, DubLanguage language);

    // Every code point of the character lies in the Cyrillic block (U+0400–U+04FF).
    [[nodiscard]] static bool isCyrillic(char32_t codePoint);
};

}  // namespace tolveramin
