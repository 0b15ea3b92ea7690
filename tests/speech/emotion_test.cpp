#include "speech/emotion.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

struct MarkCase {
    const char* text;
    Emotion expected;
};

// The final punctuation and the capitals of a line, case by case.
TEST(EmotionMarks, DetectMarksReadsFinalPunctuationAndCapitals)
{
    const MarkCase cases[] = {
        {"Стой!!!", Emotion::Shout},
        {"Ты серьёзно?!", Emotion::Shout},
        {"Ты серьёзно!?", Emotion::Shout},
        {"Стой!", Emotion::Excited},
        {"Кто там?", Emotion::Question},
        {"Я не знаю…", Emotion::Hesitant},
        {"Я не знаю...", Emotion::Hesitant},
        {"Я не знаю.", Emotion::Neutral},
        {"Я не знаю", Emotion::Neutral},
        {"", Emotion::Neutral},
        // one "!" then two dots: neither begins nor ends with "!!"
        {"Вперёд!..", Emotion::Excited},
        {"Вперёд..!", Emotion::Excited},
        // closing marks behind the punctuation do not hide it
        {"(«Беги!»)", Emotion::Excited},
        {"Он сказал «куда?»", Emotion::Question},
        // capitals: at least 6 letters and more than 70 % of them upper-case
        {"СТОЙТ", Emotion::Neutral},
        {"ABCDEFGhij", Emotion::Neutral},   // 7 of 10 is not more than 0.7
        {"ABCDEFGHij", Emotion::Shout},     // 8 of 10
        {"БЕГИТЕ 123 !!", Emotion::Shout},
        {"ОК 12345678", Emotion::Neutral},  // digits are no letters: 2 letters only
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmotionMarks::detectMarks(u(c.text)), c.expected) << c.text;
}

struct CueCase {
    const char* text;
    std::optional<WordCue> expected;
};

TEST(EmotionMarks, FindCueMatchesWordsByTheirLength)
{
    const CueCase cases[] = {
        {"А ну тихо! Кто-то идёт", WordCue::Quiet},      // the "!" of list and text both go
        {"Ура, мы победили", WordCue::Joyful},
        {"Штурмовать курасан", std::nullopt},            // "ура" inside a word does not count
        {"Это отличный план", WordCue::Joyful},          // "отличн" starts a word
        {"Тише, заткнись", WordCue::Quiet},              // quiet is searched first
        {"Заткнись, урод!", WordCue::Hostile},
        {"Твою мать, опять", WordCue::Hostile},
        {"Твою, мать", std::nullopt},                    // the comma breaks the two-word cue
        {"Будь ласка, допоможи", WordCue::Pleading},
        {"Я вб'ю тебе", WordCue::Hostile},               // apostrophes stay
        {"Супер! Давай ещё", WordCue::Joyful},
        {"Обычная фраза", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmotionMarks::findCue(u(c.text)), c.expected) << c.text;
}

TEST(EmotionMarks, CueTableIsSearchedQuietFirst)
{
    const auto table = EmotionMarks::wordCueTable();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].cue, WordCue::Quiet);
    EXPECT_EQ(table[1].cue, WordCue::Hostile);
    EXPECT_EQ(table[2].cue, WordCue::Joyful);
    EXPECT_EQ(table[3].cue, WordCue::Pleading);
}

struct EnergyCase {
    Emotion from;
    std::optional<double> energy;
    Emotion expected;
};

TEST(EmotionMarks, AdjustedRaisesAndLowersByEnergy)
{
    const EnergyCase cases[] = {
        {Emotion::Whisper, 2.3, Emotion::Shout},
        {Emotion::Hesitant, 1.6, Emotion::Hesitant},
        {Emotion::Neutral, 1.6, Emotion::Excited},
        {Emotion::Question, 1.45, Emotion::Excited},
        {Emotion::Excited, 1.5, Emotion::Shout},
        {Emotion::Excited, 0.4, Emotion::Excited},
        {Emotion::Question, 0.4, Emotion::Whisper},
        {Emotion::Hesitant, 0.5, Emotion::Whisper},
        {Emotion::Neutral, 1.0, Emotion::Neutral},
        {Emotion::Neutral, std::nullopt, Emotion::Neutral},
        {Emotion::Shout, std::nullopt, Emotion::Shout},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmotionMarks::adjusted(c.from, c.energy), c.expected)
            << rawValue(c.from).toStdString() << " " << c.energy.value_or(-1);
}

TEST(EmotionMarks, RawValuesAreTheCaseNames)
{
    for (Emotion e : kEmotionText.all()) EXPECT_EQ(kEmotionText.parse(rawValue(e)), e);
    EXPECT_EQ(rawValue(Emotion::Hesitant), QStringLiteral("hesitant"));
    EXPECT_EQ(kEmotionText.parse(QStringLiteral("Shout")), std::nullopt);
}

}  // namespace
}  // namespace tolveramin
