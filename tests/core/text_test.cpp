/*
 * Pins down the Unicode behaviour of the text helpers: Regex matching, replacement and escaping,
 * then grapheme counting, case mapping and normalisation. The inputs include Cyrillic, emoji and
 * decomposed letters, where UTF-16 units and perceived characters differ.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolveramin::text {
namespace {

TEST(Regex, WordBoundaryAndClassesKnowCyrillic)
{
    const Regex word(QStringLiteral("\\bкот\\b"), Regex::CaseInsensitive);
    EXPECT_TRUE(word.contains(QStringLiteral("Это КОТ.")));
    // ё has to count as a word character; otherwise a boundary would follow "кот" and this would
    // match.
    EXPECT_FALSE(word.contains(QStringLiteral("котёнок")));
    const Regex letters(QStringLiteral("^\\p{L}+\\s\\p{L}+$"));
    EXPECT_TRUE(letters.matchesWhole(QStringLiteral("Привіт світ")));
}

TEST(Regex, ReplacementTemplatesAndLookBehind)
{
    // The lazy name group leaves spaces before the colon to \s*, and the \s* after the colon keeps
    // the double space out of $2.
    const Regex name(QStringLiteral("^\\s*([^:]{2,32}?)\\s*:\\s*(.*)$"));
    EXPECT_EQ(name.replaceAll(QStringLiteral("Люсия :  Пошли"), QStringLiteral("$2 ($1)")),
              QStringLiteral("Пошли (Люсия)"));
    // Both look-arounds are zero-width, so the match is the empty position between the dot and
    // "Н", and replacing it only inserts a space.
    const Regex afterDot(QStringLiteral("(?<=\\.)(?=\\p{Lu})"));
    EXPECT_EQ(afterDot.replaceAll(QStringLiteral("Да.Нет"), QStringLiteral(" ")),
              QStringLiteral("Да. Нет"));
    EXPECT_EQ(Regex(QStringLiteral("a")).replaceFirst(QStringLiteral("aaa"), QStringLiteral("\\$")),
              QStringLiteral("$aa"));
}

TEST(Regex, MatchesReportGroupsInQStringOffsets)
{
    // "12" is followed by a space, so the optional second group takes no part: its text is null
    // and its start is -1.
    const Regex r(QStringLiteral("(\\d+)(x)?"));
    const auto all = r.allMatches(QStringLiteral("😀12 и 345x"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].start, 2);  // the emoji is two UTF-16 units
    EXPECT_EQ(all[0].groups.at(1), QStringLiteral("12"));
    EXPECT_TRUE(all[0].groups.at(2).isNull());
    EXPECT_EQ(all[0].groupStarts.at(2), -1);
    EXPECT_EQ(all[1].groups.at(2), QStringLiteral("x"));
}

TEST(Regex, InvalidPatternMatchesNothingAndSaysWhy)
{
    const Regex bad(QStringLiteral("(unclosed"));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorText().isEmpty());
    EXPECT_FALSE(bad.contains(QStringLiteral("unclosed")));
    EXPECT_EQ(bad.replaceAll(QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("x"));
}

TEST(Regex, EscapedLiteralMatchesItself)
{
    // The literal contains \E, which would end a \Q...\E quotation early if escaping relied on one
    // without splitting it.
    const QString literal = QStringLiteral("Стоит на %.0f–%.0f%% (высоты) [окна]? \\E $1 ^|*+");
    EXPECT_TRUE(Regex(QLatin1Char('^') + Regex::escape(literal) + QLatin1Char('$'))
                    .matchesWhole(literal));
}

TEST(Regex, OnePatternServesManyThreads)
{
    // The threads share one const Regex by reference without a lock; only the counter is atomic. 4
    // threads * 500 matching calls give 2000, so a single lost match fails the test.
    const Regex r(QStringLiteral("\\bслово\\b"), Regex::CaseInsensitive);
    std::vector<std::thread> threads;
    std::atomic<int> hits{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (r.contains(QStringLiteral("одно Слово тут"))) ++hits;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(hits.load(), 2000);
}

TEST(Graphemes, CountAndPrefixGoByPerceivedCharacters)
{
    // Six UTF-16 units but four characters: и with its breve (2), о (1), the emoji (2), д (1).
    const QString decomposed = QString::fromUtf8("и\xcc\x86о😀д");
    EXPECT_EQ(graphemeCount(decomposed), 4);
    EXPECT_EQ(graphemePrefix(decomposed, 1), QString::fromUtf8("и\xcc\x86"));
    EXPECT_EQ(graphemePrefix(decomposed, 3), QString::fromUtf8("и\xcc\x86о😀"));
    EXPECT_EQ(graphemePrefix(decomposed, 10), decomposed);
    EXPECT_EQ(graphemePrefix(decomposed, 0), QString());
    EXPECT_EQ(graphemes(QStringLiteral("\r\nab")).size(), 3);  // CR LF is one character
}

TEST(CaseAndNormalForm, AreLocaleIndependent)
{
    EXPECT_EQ(lower(QStringLiteral("ЁЛКА IЇ")), QStringLiteral("ёлка iї"));
    EXPECT_EQ(upper(QStringLiteral("straße")), QStringLiteral("STRASSE"));
    EXPECT_EQ(nfc(QString::fromUtf8("и\xcc\x86")), QStringLiteral("й"));
}

}  // namespace
}  // namespace tolveramin::text
