/*
 * Covers the correction of recognised text with a spell checker, from its two helper measures up
 * to whole lines. distance counts edits and ocrPlausible tells whether a change looks like a
 * recognition error; the tests of correct then show which of the checker's suggestions are taken.
 * A fake checker is taught its misspellings by each test, so the outcome depends on the rules in
 * OfflineFix and not on an installed dictionary.
 */
#include "textfix/offline_fix.h"

#include "fakes/fake_spell_checker.h"
#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(OfflineFix, DistanceCountsCharacterEdits)
{
    // Against an empty string the distance is the length of the other one.
    EXPECT_EQ(OfflineFix::distance(QStringLiteral("кот"), QString()), 3);
    EXPECT_EQ(OfflineFix::distance(QString(), QStringLiteral("кот")), 3);
    EXPECT_EQ(OfflineFix::distance(QStringLiteral("кот"), QStringLiteral("кот")), 0);
    EXPECT_EQ(OfflineFix::distance(QStringLiteral("кот"), QStringLiteral("кит")), 1);
    EXPECT_EQ(OfflineFix::distance(QStringLiteral("сказал"), QStringLiteral("сказала")), 1);
    // ё and е count as different letters here, unlike in the keys of GameDictionary.
    EXPECT_EQ(OfflineFix::distance(QStringLiteral("ёж"), QStringLiteral("еж")), 1);
}

TEST(OfflineFix, OnlyLookalikeSubstitutionsOrOneLostLetterArePlausible)
{
    // With equal lengths each differing pair has to be look-alikes, as р and ф are in the рыба
    // row. With one letter more, any letter will do, but "домами" is three longer than "дом" and
    // is refused. Identical words count as plausible.
    const struct {
        const char* a;
        const char* b;
        bool plausible;
    } cases[] = {
        {"сжазал", "сказал", true},    // ж/к
        {"стол", "смол", false},       // т/м share no group
        {"мiсто", "місто", true},      // Latin i and Ukrainian і
        {"дом", "дома", true},         // one added, whatever it is
        {"дом", "домами", false},
        {"кот", "кот", true},
        {"рыба", "фыба", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(OfflineFix::ocrPlausible(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.plausible);
    }
}

class OfflineFixTest : public ::testing::Test {
protected:
    // Defaults to Russian with no protected names. The checker is shared by all calls within one
    // test, so whatever was taught earlier still applies.
    QString correct(const char* text, const char* language = "ru", const QSet<QString>& names = {})
    {
        return OfflineFix::correct(QString::fromUtf8(text), QString::fromUtf8(language), names, checker);
    }
    FakeSpellChecker checker;
};

TEST_F(OfflineFixTest, AcceptsOnlyCorrectionsThatLookLikeRecognitionErrors)
{
    // The number of changes allowed grows with the word: two look-alike changes are refused in the
    // 6 letters of "сжазаи" but taken in the 7 of "сжазалн". A swap such as "пирвет" costs two
    // edits and so fails at 6 letters.
    const struct {
        const char* word;
        const char* correction;
        bool taken;
        const char* why;
    } cases[] = {
        {"сжазал", "сказал", true, "ж→к in 6 letters"},
        {"стойка", "смойка", false, "т→м are no lookalikes"},
        {"дорга", "дорога", true, "one lost letter in 5"},
        {"сжазаи", "сказал", false, "two lookalike changes in 6 letters"},
        {"сжазалн", "сказали", true, "two lookalike changes in 7 letters"},
        {"машинаа", "машина", true, "one letter added in 7"},
        {"кортошка", "картошке", false, "two changes, о→а lookalike but а→е is not"},
        {"дорога", "дор", false, "three letters shorter"},
        {"пирвет", "привет", false, "a swap is two edits in 6 letters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        checker.misspell(QStringLiteral("ru"), QString::fromUtf8(c.word), QString::fromUtf8(c.correction));
        // The word stands in mid-line and in lower case, so the rules for sentence starts and
        // capitals play no part.
        const QString line = QStringLiteral("и ") + QString::fromUtf8(c.word) + QStringLiteral(" тут");
        const QString fixed = QStringLiteral("и ") + QString::fromUtf8(c.taken ? c.correction : c.word)
            + QStringLiteral(" тут");
        EXPECT_EQ(correct(line.toUtf8().constData()), fixed);
    }
}

// A look-alike letter swapped is taken only when the checker offers no other correction as close:
// «жлут» is «жнут» to the checker but just as well «ждут», so it stays.
TEST_F(OfflineFixTest, ALookalikeIsARepairOnlyWhenNoOtherCloseCorrectionIsOffered)
{
    // In the first row л→н and л→д are both look-alike changes of one letter, so neither wins and
    // the word stays. In the second, р and г are just as close in edits but do not look like л, so
    // "жнут" has no rival.
    const struct {
        const char* word;
        const char* best;
        QStringList others;
        const char* out;
        const char* why;
    } cases[] = {
        {"жлут", "жнут", {QStringLiteral("ждут"), QStringLiteral("жрут")}, "жлут", "л may be н or д"},
        {"жлут", "жнут", {QStringLiteral("жрут"), QStringLiteral("жгут")}, "жнут", "the others are no look-alikes"},
        {"сжазал", "сказал", {QStringLiteral("сжал")}, "сказал", "the other is two letters shorter: not as close"},
        {"дорга", "дорога", {QStringLiteral("дрога")}, "дорога", "a lost letter is no guess at a look-alike"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // "жлут" appears twice with different suggestions, so each row needs a checker that has
        // learned nothing from the one before.
        FakeSpellChecker fresh;
        fresh.misspell(QStringLiteral("ru"), QString::fromUtf8(c.word), QString::fromUtf8(c.best));
        fresh.alsoSuggest(QStringLiteral("ru"), QString::fromUtf8(c.word), c.others);
        EXPECT_EQ(OfflineFix::correct(QStringLiteral("нас ") + QString::fromUtf8(c.word), QStringLiteral("ru"), {}, fresh),
                  QStringLiteral("нас ") + QString::fromUtf8(c.out));
    }
}

TEST_F(OfflineFixTest, LeavesShortProtectedHyphenatedAndMidSentenceCapitalisedWordsAlone)
{
    // The checker reports each of these words as misspelt, so a line that comes back unchanged was
    // left alone by the rules of correct.
    checker.misspell(QStringLiteral("ru"), QStringLiteral("кот"), QStringLiteral("кит"));
    checker.misspell(QStringLiteral("ru"), QStringLiteral("МАРК"), QStringLiteral("МАРКА"));
    checker.misspell(QStringLiteral("ru"), QStringLiteral("кто-то"), QStringLiteral("кто-ты"));
    checker.misspell(QStringLiteral("ru"), QStringLiteral("Сжазал"), QStringLiteral("сказал"));
    checker.misspell(QStringLiteral("ru"), QStringLiteral("нехто"));  // no correction offered

    EXPECT_EQ(correct(""), QString());
    EXPECT_EQ(correct("Hello world"), QStringLiteral("Hello world"));
    EXPECT_EQ(correct("вот кот"), QStringLiteral("вот кот"));
    // The protected name is given in lower case and still covers the word in capitals.
    EXPECT_EQ(correct("вот МАРК", "ru", {QStringLiteral("марк")}), QStringLiteral("вот МАРК"));
    EXPECT_EQ(correct("вот кто-то"), QStringLiteral("вот кто-то"));
    EXPECT_EQ(correct("вот нехто"), QStringLiteral("вот нехто"));
    EXPECT_EQ(correct("и тогда Сжазал он"), QStringLiteral("и тогда Сжазал он"));
    // At a sentence start the word is corrected and keeps its capital.
    for (const char* line : {"Сжазал он", "Ну… Сжазал он", "Он: Сжазал", "«Сжазал", "Да. Сжазал", " \tСжазал"}) {
        SCOPED_TRACE(line);
        // The checker suggests "сказал" in lower case; the capital is carried over from the word
        // in the line. A sentence start here includes the place after an ellipsis, a colon, an
        // opening quote or leading blanks.
        EXPECT_TRUE(correct(line).contains(QStringLiteral("Сказал")));
    }
}

TEST_F(OfflineFixTest, ALoneLBecomesIOnlyInRussian)
{
    // The replacement is a capital Я each time, after a dash as well as after a full stop.
    EXPECT_EQ(correct("л пришёл. л ушёл — л тут"), QStringLiteral("Я пришёл. Я ушёл — Я тут"));
    EXPECT_EQ(correct("—л знаю"), QStringLiteral("—Я знаю"));
    EXPECT_EQ(correct("мол л знаю"), QStringLiteral("мол л знаю"));  // not at a sentence start
    EXPECT_EQ(correct("л пришов", "uk"), QStringLiteral("л пришов"));
}

TEST_F(OfflineFixTest, AsksTheCheckerInTheLineLanguage)
{
    // Taught for Ukrainian only, so the same line passed as Russian has to come back unchanged.
    checker.misspell(QStringLiteral("uk"), QStringLiteral("зробнв"), QStringLiteral("зробив"));
    EXPECT_EQ(correct("наше зробнв", "uk"), QStringLiteral("наше зробив"));
    EXPECT_EQ(correct("наше зробнв", "ru"), QStringLiteral("наше зробнв"));
    // The fake notes each query as language and word, and correctly spelt words are asked about
    // too.
    EXPECT_TRUE(checker.checked().contains(QStringLiteral("uk:наше")));
}

}  // namespace
}  // namespace tolveramin
