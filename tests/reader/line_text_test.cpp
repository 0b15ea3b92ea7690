/*
 * Checks the text helpers that decide how lines are compared, measured and cut. They work on the
 * strings passed in, so the cases are independent and need neither clock nor set-up.
 */
#include "reader/line_text.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(LineText, LettersKeepLettersAndDigitsLowerCasedWithoutFoldingYo)
{
    // Blanks, marks and the apostrophe vanish, while "ё" stays distinct from "е".
    EXPECT_EQ(LineText::letters(QStringLiteral("Ёлка, 2 шт.!")), QStringLiteral("ёлка2шт"));
    EXPECT_EQ(LineText::letters(QStringLiteral("I'm Їжак")), QStringLiteral("imїжак"));
    EXPECT_EQ(LineText::letters(QStringLiteral("…—«»")), QString());
}

TEST(LineText, LengthCountsUserPerceivedCharacters)
{
    EXPECT_EQ(LineText::length(QStringLiteral("Привет, мир…")), 12);
    // "й" written as и + combining breve is one character, an emoji one more.
    const QString decomposed = QStringLiteral("мои\u0306 😀");
    EXPECT_EQ(LineText::length(decomposed), 5);
    EXPECT_EQ(LineText::left(decomposed, 3), QStringLiteral("мои\u0306"));
    EXPECT_EQ(LineText::right(decomposed, 1), QStringLiteral("😀"));
    EXPECT_EQ(LineText::right(QStringLiteral("abc"), 5), QStringLiteral("abc"));
}

TEST(LineText, SentenceEndsAreTheFourMarks)
{
    for (const char* t : {"Да.", "Да!", "Да?", "Да…"})
        EXPECT_TRUE(LineText::endsSentence(QString::fromUtf8(t))) << t;
    // The mark has to be the very last character: a closing quote or a trailing blank after it is
    // enough for a no.
    for (const char* t : {"Да", "Да,", "«Да»", "Да. ", ""})
        EXPECT_FALSE(LineText::endsSentence(QString::fromUtf8(t))) << t;
}

TEST(LineText, ExtendsTellsGrowthFromANewLine)
{
    struct Case {
        const char* newer;
        const char* older;
        bool extends;
    };
    // "Нам нужно уходить" has 15 letters: with 13 left, 13/15 ≈ 0.87 still counts as similar, with
    // 12 left, 12/15 = 0.8 does not.
    const Case cases[] = {
        {"Нам нужно уходить", "Нам нужно", true},               // grew at its end
        {"Нам нужно", "Нам нужно", true},                       // same letters
        {"Нам нужна уходить", "Нам нужно", true},               // head misread: 7 of 8
        {"Нам нужно уходи", "Нам нужно уходить", true},         // 2 letters fewer: similar
        {"Нам нужно уход", "Нам нужно уходить", false},         // 3 letters fewer
        {"Где ты был вчера", "Нам нужно", false},               // another line
        {"Что-нибудь", "…", false},                             // old has no letters
        {"", "Нам", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineText::extends(QString::fromUtf8(c.newer), QString::fromUtf8(c.older)),
                  c.extends)
            << c.newer << " / " << c.older;
}

TEST(LineText, TrimBlanksKeepsLineBreaks)
{
    // The blank after the line break goes, the break itself stays.
    EXPECT_EQ(LineText::trimBlanks(QStringLiteral(" \tДа\n ")), QStringLiteral("Да\n"));
}

}  // namespace
}  // namespace tolveramin
