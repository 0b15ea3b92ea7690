#include "core/text_similarity.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

struct RatioCase {
    const char* a;
    const char* b;
    double expected;
};

class TextSimilarityRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(TextSimilarityRatio, GivesTheExpectedRatioBothWays)
{
    const RatioCase c = GetParam();
    const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
    EXPECT_NEAR(TextSimilarity::ratio(a, b), c.expected, 1e-9) << c.a << " ~ " << c.b;
    EXPECT_DOUBLE_EQ(TextSimilarity::ratio(a, b), TextSimilarity::ratio(b, a));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSimilarityRatio,
    ::testing::Values(
        RatioCase{"", "", 1.0},
        RatioCase{"", "а", 0.0},
        RatioCase{"...", "!!", 1.0},               // both normalise to nothing
        RatioCase{"Ёлка!", "елка", 1.0},            // case, ё and punctuation ignored
        RatioCase{"abc", "abd", 1.0 - 1.0 / 3.0},
        RatioCase{"abc", "abcd", 0.75},
        RatioCase{"Привет, мир", "привет мир", 1.0},
        RatioCase{"Я не знаю", "Я не знаю что", 7.0 / 10.0},
        RatioCase{"123", "124", 1.0 - 1.0 / 3.0},  // digits count
        RatioCase{"a b\tc\n", "abc", 1.0},
        RatioCase{"кот", "собака", 1.0 - 5.0 / 6.0},
        RatioCase{"ÉCOLE", "école", 1.0}));

// A decomposed letter (base + combining mark) is one user-perceived character: it must
// count once in the length and equal its precomposed form.
TEST(TextSimilarity, DecomposedLetterCountsOnce)
{
    const QString precomposed = QStringLiteral("йод");
    const QString decomposed = QString::fromUtf8("и\xcc\x86од");  // и + U+0306
    ASSERT_EQ(decomposed.size(), 4);
    EXPECT_DOUBLE_EQ(TextSimilarity::ratio(precomposed, decomposed), 1.0);
    // One edit in three characters, not in four code units.
    EXPECT_NEAR(TextSimilarity::ratio(decomposed, QStringLiteral("иод")), 1.0 - 1.0 / 3.0, 1e-9);
    // A decomposed ё folds to е as well.
    EXPECT_DOUBLE_EQ(TextSimilarity::ratio(QString::fromUtf8("е\xcc\x88лка"), QStringLiteral("елка")),
                     1.0);
}

TEST(TextSimilarity, LoneMarksAndSymbolsAreDropped)
{
    EXPECT_DOUBLE_EQ(TextSimilarity::ratio(QString::fromUtf8("\xcc\x81" "abc ©"), QStringLiteral("abc")),
                     1.0);
    EXPECT_DOUBLE_EQ(TextSimilarity::ratio(QString::fromUtf8("abc 😀"), QStringLiteral("abc")), 1.0);
}

TEST(TextSimilarity, SameLineThreshold)
{
    // A typical misread: one wrong letter in a long line stays the same line.
    EXPECT_GE(TextSimilarity::ratio(QStringLiteral("Нам нужно уходить отсюда"),
                                    QStringLiteral("Нам нужно уходнть отсюда")),
              TextSimilarity::kSameLine);
    EXPECT_LT(TextSimilarity::ratio(QStringLiteral("Нам нужно уходить"),
                                    QStringLiteral("Вам нужно остаться")),
              TextSimilarity::kSameLine);
}

}  // namespace
}  // namespace tolveramin
