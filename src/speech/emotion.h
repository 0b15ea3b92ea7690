#pragma once

#include "core/enum_text.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace tolveramin {

// How a voice is to deliver a line. A subtitle shows only text, so the emotion is read from
// the text itself: its capitals, its final punctuation and a few cue words; where the game's
// own voice is heard, its loudness may raise or lower the result.
enum class Emotion { Neutral, Excited, Shout, Question, Hesitant, Whisper };
inline constexpr EnumText<Emotion, 6> kEmotionText{{{
    {Emotion::Neutral, "neutral"}, {Emotion::Excited, "excited"}, {Emotion::Shout, "shout"},
    {Emotion::Question, "question"}, {Emotion::Hesitant, "hesitant"}, {Emotion::Whisper, "whisper"}}}};

[[nodiscard]] inline QString rawValue(Emotion emotion) { return kEmotionText.rawValue(emotion); }

// Words that ask for quiet, threaten, laugh or plead. Declared in this order; they are
// searched in the order of wordCueTable() (quiet first).
enum class WordCue { Hostile, Joyful, Pleading, Quiet };

struct WordCueGroup {
    WordCue cue;
    std::span<const char* const> words;  // lower-case UTF-8, Russian with Ukrainian forms
};

// Pure functions; callable from any thread.
namespace EmotionMarks {

// The emotion that the text's capitals and final punctuation show; neutral when none.
[[nodiscard]] Emotion detectMarks(const QString& text);

// The groups in search order, each with its words in search order.
[[nodiscard]] std::span<const WordCueGroup> wordCueTable();

// The cue of the first word found (groups and words in table order), or none. A word of more
// than 5 characters matches the start of a word; a shorter one only a whole word.
[[nodiscard]] std::optional<WordCue> findCue(const QString& text);

// Raised or lowered by the loudness of the game's own voice over the line, relative to its
// usual loudness; an absent energy changes nothing.
[[nodiscard]] Emotion adjusted(Emotion emotion, std::optional<double> energy);

}  // namespace EmotionMarks
}  // namespace tolveramin
