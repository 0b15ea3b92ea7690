#include "ui/design/word_diff.h"

#include <gtest/gtest.h>


using namespace tolveramin;

namespace {

// The words of one side with the changed ones in brackets, e.g. "Я [пройсходит]".
QString marked(const QList<WordDiff::Word>& words)
{
    QStringList out;
    for (const auto& w : words) out << (w.changed ? u'[' + w.text + u']' : w.text);
    return out.join(u' ');
}

}  // namespace

TEST(WordDiff, MarksDroppedAndAddedWords)
{
    struct Case { const char* before; const char* after; const char* markedBefore; const char* markedAfter; };
    const Case cases[] = {
        {"Я не знаю, что за чертовшина тут пройсходит", "Я не знаю, что за чертовщина тут происходит",
         "Я не знаю, что за [чертовшина] тут [пройсходит]", "Я не знаю, что за [чертовщина] тут [происходит]"},
        // Case and punctuation at the ends do not count; an apostrophe inside does.
        {"Привет, Мир", "привет мир!", "Привет, Мир", "привет мир!"},
        {"don't go", "dont go", "[don't] go", "[dont] go"},
        // Double and outer spaces vanish; tabs stay inside a word.
        {"  один   два  ", "один два", "один два", "один два"},
        {"a\tb c", "a b c", "[a\tb] c", "[a] [b] c"},
        // An empty or all-space side marks every word of the other.
        {"", "новые слова", "", "[новые] [слова]"},
        {"   ", "x", "", "[x]"},
        {"старые слова", "", "[старые] [слова]", ""},
        // Words that are only punctuation have empty keys and match each other.
        {"ну — да", "ну … да", "ну — да", "ну … да"},
        // A replaced word: the removed one is passed over first.
        {"a b c", "a x c", "a [b] c", "a [x] c"},
        {"a b", "b a", "[a] b", "b [a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const auto result = WordDiff::compare(QString::fromUtf8(c.before), QString::fromUtf8(c.after));
        EXPECT_EQ(marked(result.before), QString::fromUtf8(c.markedBefore));
        EXPECT_EQ(marked(result.after), QString::fromUtf8(c.markedAfter));
    }
}

TEST(WordDiff, CanonicallyEquivalentWordsMatch)
{
    // "й" precomposed against "и" + combining breve.
    const auto result = WordDiff::compare(QString::fromUtf8("мой"), QString::fromUtf8("мои\u0306"));
    EXPECT_FALSE(result.before[0].changed);
    EXPECT_FALSE(result.after[0].changed);
}

TEST(WordDiff, LargeTextsStayWithinTheTableCap)
{
    // 1200 × 1200 words would be 1.4 million cells: only the changed middle is compared.
    QStringList words;
    for (int i = 0; i < 1200; ++i) words << QString::number(i);
    QStringList changed = words;
    changed[600] = "шестьсот";
    const auto result = WordDiff::compare(words.join(u' '), changed.join(u' '));
    int changedBefore = 0, changedAfter = 0;
    for (const auto& w : result.before) changedBefore += w.changed;
    for (const auto& w : result.after) changedAfter += w.changed;
    EXPECT_EQ(changedBefore, 1);
    EXPECT_EQ(changedAfter, 1);
    EXPECT_TRUE(result.before[600].changed);

    // Two unrelated long texts: everything between equal ends counts as changed.
    QStringList other;
    for (int i = 0; i < 1200; ++i) other << "w" + QString::number(i);
    const auto unrelated = WordDiff::compare(words.join(u' '), other.join(u' '));
    for (const auto& w : unrelated.before) EXPECT_TRUE(w.changed);
    EXPECT_EQ(unrelated.after.size(), 1200);
}
