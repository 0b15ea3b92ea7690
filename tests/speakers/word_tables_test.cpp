// The compiled-in word tables: each must hold exactly the entries the speaker rules were
// written for, so a line lost or doubled while editing a table file fails here.
#include "speakers/word_tables.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// The entry count takes a list as stored, repeats included: group_words is 15 here, while the next
// test finds 13 distinct words in it.
struct TableSize {
    const char* name;
    qsizetype entries;
};

class ListTable : public ::testing::TestWithParam<TableSize> {};

TEST_P(ListTable, HoldsItsEntries)
{
    EXPECT_EQ(WordTables::list(GetParam().name).size(), GetParam().entries) << GetParam().name;
}

// The lambda turns the table name into the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so a table can have one row in this list.
INSTANTIATE_TEST_SUITE_P(Speakers, ListTable,
                         ::testing::Values(TableSize{"not_names", 72}, TableSize{"female_words", 22},
                                           TableSize{"male_words", 23}, TableSize{"role_words", 198},
                                           TableSize{"surname_endings", 6}, TableSize{"verb_endings", 16},
                                           TableSize{"label_lead_words", 13}, TableSize{"group_words", 15},
                                           TableSize{"female_endings", 11}, TableSize{"male_endings", 25},
                                           TableSize{"gender_adjectives", 6}, TableSize{"descriptive_heads", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordTables, GroupWordsGiveThirteenDistinctWordsAndRoleStemsTwoPhrases)
{
    const QStringList& group = WordTables::list("group_words");
    // The set folds repeats, so 15 stored entries giving 13 distinct words means two of them
    // repeat earlier ones.
    EXPECT_EQ(QSet<QString>(group.begin(), group.end()).size(), 13);

    QStringList phrases, shortStems;
    // Stems are gathered in table order, so the comparisons below check order as well as content.
    // size() counts UTF-16 units, one for each Cyrillic letter here, so "коп" has 3 and is taken.
    for (const QString& stem : WordTables::list("role_words")) {
        if (stem.contains(u' ')) phrases << stem;
        if (stem.size() <= 3) shortStems << stem;
    }
    EXPECT_EQ(phrases, (QStringList{"по рации", "член банды"}));
    EXPECT_EQ(shortStems, (QStringList{"коп", "зэк", "нищ"}));
    EXPECT_EQ(WordTables::list("role_words").first(), "житель");
    EXPECT_EQ(WordTables::list("role_words").last(), "робот");
}

TEST(WordTables, AliasesAndKnownGendersAndHints)
{
    EXPECT_EQ(WordTables::pairs("aliases").size(), 7);
    const auto& known = WordTables::groups("known_genders");
    // A fatal check, because known[0] and known[1] are indexed right after it.
    ASSERT_EQ(known.size(), 2);
    EXPECT_EQ(known[0].first, "male");
    EXPECT_EQ(known[0].second.size(), 16);
    EXPECT_EQ(known[1].first, "female");
    EXPECT_EQ(known[1].second.size(), 11);

    const QList<QPair<const char*, qsizetype>> ages{{"child", 9}, {"young", 11}, {"adult", 7}, {"old", 12}};
    const auto& ageHints = WordTables::groups("age_hints");
    ASSERT_EQ(ageHints.size(), ages.size());
    // Groups are matched by position, so reordering them in the table fails here even when each
    // keeps its words.
    for (qsizetype i = 0; i < ages.size(); ++i) {
        EXPECT_EQ(ageHints[i].first, ages[i].first);
        EXPECT_EQ(ageHints[i].second.size(), ages[i].second) << ages[i].first;
    }
    // "neutral" has no hint words, yet the group must exist and come first.
    const QList<QPair<const char*, qsizetype>> tempers{{"neutral", 0}, {"calm", 12}, {"nervous", 10},
                                                       {"rough", 9},   {"cheerful", 10}, {"cold", 10}};
    const auto& temperHints = WordTables::groups("temperament_hints");
    ASSERT_EQ(temperHints.size(), tempers.size());
    for (qsizetype i = 0; i < tempers.size(); ++i) {
        EXPECT_EQ(temperHints[i].first, tempers[i].first);
        EXPECT_EQ(temperHints[i].second.size(), tempers[i].second) << tempers[i].first;
    }
}

}  // namespace
}  // namespace tolveramin
