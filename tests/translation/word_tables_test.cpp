/*
 * Guards the word tables of GenderTables and GameEnglish by their sizes, their counts of distinct
 * entries and the pairs at their ends. An entry lost, added or doubled shows as a wrong count.
 */
#include "translation/fix_gender.h"
#include "translation/game_english.h"

#include "textfix/text_printing.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

template <typename List>
qsizetype distinct(const List& list)
{
    // A set holds equal entries once, so a result below the list's own size means repeats. For a
    // table of pairs both halves must match to count as one.
    return QSet<typename List::value_type>(list.cbegin(), list.cend()).size();
}

TEST(TranslationWordTables, EveryTableIsComplete)
{
    EXPECT_EQ(GenderTables::russianFemale().size(), 55);
    EXPECT_EQ(distinct(GenderTables::russianFemale()), 55);
    EXPECT_EQ(GenderTables::ukrainianFemale().size(), 25);
    EXPECT_EQ(GenderTables::particles().size(), 37);
    EXPECT_EQ(distinct(GenderTables::particles()), 36);  // «просто» stands twice
    EXPECT_EQ(GenderTables::stops().size(), 43);
    EXPECT_EQ(distinct(GenderTables::stops()), 42);      // «тебе» stands twice
    EXPECT_EQ(GameEnglish::transliterationRules().size(), 36);

    // The end pairs pin the order, which the counts above cannot see.
    EXPECT_EQ(GenderTables::russianFemale().front(), (QPair<QString, QString>{"готов", "готова"}));
    EXPECT_EQ(GenderTables::russianFemale().back(), (QPair<QString, QString>{"умер", "умерла"}));
    EXPECT_EQ(GenderTables::ukrainianFemale().back(), (QPair<QString, QString>{"помер", "померла"}));
    EXPECT_EQ(GameEnglish::transliterationRules().front(), (QPair<QString, QString>{"sh", "ш"}));
    EXPECT_EQ(GameEnglish::transliterationRules().back(), (QPair<QString, QString>{"z", "з"}));
}

}  // namespace
}  // namespace tolveramin
