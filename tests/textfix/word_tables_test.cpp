/*
 * Pins the lookalike table by its 14 groups, its 47 entries in all and three groups compared in
 * full, order included.
 */
#include "textfix/offline_fix.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(TextfixWordTables, LookalikeGroupsAreComplete)
{
    const auto& groups = OfflineFix::lookalikeGroups();
    // Stops the test on a wrong size, since index 13 is read below.
    ASSERT_EQ(groups.size(), 14);
    qsizetype letters = 0;
    for (const auto& group : groups) letters += group.size();
    EXPECT_EQ(letters, 47);
    EXPECT_EQ(groups[1], (QStringList{"о", "б", "в", "а", "ю"}));
    EXPECT_EQ(groups[11], (QStringList{"і", "ї", "i", "l"}));  // Ukrainian і, ї and Latin i, l
    EXPECT_EQ(groups[13], (QStringList{"р", "ф"}));
}

}  // namespace
}  // namespace tolveramin
