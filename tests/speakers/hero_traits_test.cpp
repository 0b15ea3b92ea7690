// Hero traits (counts, median and target pitch, the design instruction) and the preset heroes.
#include "speakers/hero_preset.h"
#include "speakers/hero_traits.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Both limits are excluded: 60 and 320 are dropped, while 60.5 and 319.9 are kept. A line whose
// pitch is missing or out of range still counts in all the text totals.
TEST(HeroTraits, CountsLinesAndKeepsPitchesStrictlyInsideTheRange)
{
    HeroTraits traits;
    const struct {
        const char* line;
        std::optional<double> hz;
    } lines[] = {{"СТОЙ!", 60}, {"НЕТ!", 320}, {"Стой?", 60.5}, {"ЭЙ, ТЫ!", 319.9}, {"OK!", std::nullopt}, {"Что?!", 400}};
    // The text is decoded from UTF-8 first, so the character total counts letters and not bytes.
    for (const auto& l : lines) traits.add(QString::fromUtf8(l.line), l.hz);
    EXPECT_EQ(traits.lines, 6);
    EXPECT_EQ(traits.hz, (std::vector<double>{60.5, 319.9}));
    // "Что?!" counts both as an exclamation and as a question, so the two totals overlap.
    EXPECT_EQ(traits.exclaims, 5);
    EXPECT_EQ(traits.questions, 2);
    EXPECT_EQ(traits.shouts, 2);  // СТОЙ! and ЭЙ, ТЫ!; НЕТ! and OK! have too few letters
    // Spaces and punctuation are included: "ЭЙ, ТЫ!" has four letters but adds 7. The sum is 29.
    EXPECT_EQ(traits.chars, 5 + 4 + 5 + 7 + 3 + 5);
}

TEST(HeroTraits, MedianAndTargetPitch)
{
    HeroTraits traits;
    traits.hz = {100, 120};
    // Two samples are too few for a median; the table below shows that three are enough.
    EXPECT_FALSE(traits.medianHz());
    // Given out of order on purpose: sorted they are 100, 120, 140, 160.
    traits.hz = {160, 100, 140, 120};
    EXPECT_EQ(traits.medianHz(), 140);  // the upper of the two middle samples

    const struct {
        std::vector<double> hz;
        Gender gender;
        // With no median a female voice gets 205 and any other 120. A median is held within
        // limits: 120 is raised to 165 for a woman and 300 lowered to 250, while 70 is raised to
        // 85 for a man. Unknown follows the male limits, so 180 becomes 165.
        double target;
    } cases[] = {
        {{}, Gender::Female, 205}, {{120, 120, 120}, Gender::Female, 165}, {{300, 300, 300}, Gender::Female, 250},
        {{180, 180, 180}, Gender::Unknown, 165}, {{}, Gender::Unknown, 120}, {{}, Gender::Male, 120},
        {{70, 70, 70}, Gender::Male, 85},
    };
    for (const auto& c : cases) {
        HeroTraits t;
        t.hz = c.hz;
        EXPECT_EQ(t.targetHz(c.gender), c.target);
    }
}

TEST(HeroTraits, InstructionTexts)
{
    // Takes the average line length instead of the total, because brevity is judged per line: an
    // average of 20 characters gives "laconic" and 25 does not.
    const auto traitsOf = [](qint64 lines, qint64 charsPerLine, qint64 exclaims, qint64 shouts, std::vector<double> hz) {
        HeroTraits t;
        t.lines = lines;
        t.chars = lines * charsPerLine;
        t.exclaims = exclaims;
        t.shouts = shouts;
        t.hz = std::move(hz);
        return t;
    };
    // The closing sentences start with a space because they are joined straight onto the text
    // before them. Unknown gender uses the male ending.
    const QString adultMan = " Adult man, never childish or cartoonish. Natural native Russian speaker, cinematic game dubbing.";
    const QString adultWoman = " Adult woman, never childish or cartoonish. Natural native Russian speaker, cinematic game dubbing.";
    const struct {
        const char* why;
        // The pitch wording follows the target pitch, not the raw samples. With no samples a man
        // is placed at 120 and called low-pitched, while 131 is already medium. The case without
        // lines also shows that a zero line count must not upset the averages.
        HeroTraits traits;
        Gender gender;
        // An absent age reads like Adult, around 35. Child gives 18, so the text still describes
        // an adult.
        std::optional<HeroAge> age;
        // A given temperament sets the timbre by itself: Calm stays calm even with ten
        // exclamations and ten shouts in ten lines. Without one the counts decide, so 3
        // exclamations and 2 shouts in 10 lines give a rough timbre.
        std::optional<Temperament> temperament;
        // An empty manner adds no sentence. Any other text is copied as it is, which is why the
        // blanks around the word show up in the expected result.
        std::optional<QString> manner;
        QString text;
    } cases[] = {
        {"the worked example", traitsOf(6, 20, 1, 0, {131, 131, 131}), Gender::Male, HeroAge::Adult, std::nullopt, std::nullopt,
         "A medium-pitched male voice, around 35 years old, laconic, calm steady delivery, speaks evenly." + adultMan},
        {"no lines", HeroTraits{}, Gender::Male, std::nullopt, std::nullopt, std::nullopt,
         "A low-pitched male voice, around 35 years old, soft, restrained timbre, laconic, calm steady delivery, speaks evenly." + adultMan},
        {"deepest male", traitsOf(10, 30, 3, 2, {90, 90, 90}), Gender::Unknown, HeroAge::Old, std::nullopt, QString(""),
         "A very low, deep bass voice male voice, around 65 years old, rough and gritty timbre, calm steady delivery, speaks evenly." + adultMan},
        {"calm ignores the counts", traitsOf(10, 30, 10, 10, {150, 150, 150}), Gender::Male, HeroAge::Young, Temperament::Calm, std::nullopt,
         "A fairly high-pitched for a man male voice, around 23 years old, deep, measured timbre, calm steady delivery, speaks evenly." + adultMan},
        {"husky woman with a manner", traitsOf(5, 40, 2, 0, {170, 170, 170}), Gender::Female, HeroAge::Child, Temperament::Neutral,
         QString(" дерзко "),
         "A low-pitched, alto register, slightly husky female voice, around 18 years old, confident timbre with a husky edge, calm steady delivery, speaks evenly. Manner:  дерзко ." + adultWoman},
        {"high woman", traitsOf(4, 25, 1, 0, {230, 230, 230}), Gender::Female, std::nullopt, Temperament::Cold, std::nullopt,
         "A fairly high-pitched but adult female voice, around 35 years old, cold, flat timbre, calm steady delivery, speaks evenly." + adultWoman},
        {"medium woman", traitsOf(4, 25, 1, 0, {}), Gender::Female, std::nullopt, Temperament::Cheerful, std::nullopt,
         "A medium-pitched female voice, around 35 years old, warm, friendly timbre, calm steady delivery, speaks evenly." + adultWoman},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.traits.instruct(c.gender, c.age, c.temperament, c.manner), c.text) << c.why;
}

// Names match in any case and in Latin, Russian or Ukrainian spelling, with other words allowed
// around them. The alternative spelling "Лусия" is not recognised, and if both names occur, Jason
// wins.
TEST(HeroPreset, FromNames)
{
    const struct {
        const char* name;
        std::optional<HeroPreset> preset;
    } cases[] = {
        {"LUCIA", HeroPreset::Lucia},   {"Люсия Каминос", HeroPreset::Lucia}, {"Люсія", HeroPreset::Lucia},
        {"Лусия", std::nullopt},        {"Джейсон (рация)", HeroPreset::Jason}, {"jason and lucia", HeroPreset::Jason},
        {"Лестер", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(heroPreset(QString::fromUtf8(c.name)), c.preset) << c.name;
    EXPECT_EQ(geminiVoice(HeroPreset::Jason), "Algenib");
    EXPECT_EQ(geminiVoice(HeroPreset::Lucia), "Kore");
    EXPECT_TRUE(manner(HeroPreset::Lucia).startsWith(QStringLiteral("уверенная дерзкая")));
    EXPECT_EQ(geminiOrder(), (QStringList{"Algenib", "Orus", "Kore", "Gacrux"}));
    // Stops the test before the fourth entry is read. The entries pair a voice with the label
    // shown for it, and their last one matches the last voice in geminiOrder().
    ASSERT_EQ(geminiNames().size(), 4);
    EXPECT_EQ(geminiNames()[3].second, QStringLiteral("Gacrux · зрелый женский"));
}

}  // namespace
}  // namespace tolveramin
