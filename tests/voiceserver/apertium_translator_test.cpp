#include "voiceserver/apertium_translator.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolveramin::voiced;

namespace {
TEST(ApertiumTranslator, ReadsAModeFileIntoArgumentLists)
{
    const auto stages = ApertiumTranslator::parseMode(
        "lt-proc -w '/d/rus-ukr.automorf.bin' | apertium-tagger -g $2 '/d/a b.prob' | lt-proc $1 '/d/gen.bin'\n");
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0], (std::vector<std::string>{"lt-proc", "-w", "/d/rus-ukr.automorf.bin"}));
    EXPECT_EQ(stages[1], (std::vector<std::string>{"apertium-tagger", "-g", "/d/a b.prob"}));
    EXPECT_EQ(stages[2], (std::vector<std::string>{"lt-proc", "-g", "/d/gen.bin"}));
    EXPECT_TRUE(ApertiumTranslator::parseMode("lt-proc 'unterminated").empty());
}

TEST(ApertiumTranslator, TakesTheMarksOfUnknownWordsOffAndNamesTheWords)
{
    const struct {
        const char* source;
        const char* translated;
        const char* text;
        std::vector<std::string> unknown;
    } cases[] = {
        {"Ты опять опоздал на нараду.", "Ти *опять *опоздал на *нараду.", "Ти опять опоздал на нараду.",
         {"опять", "опоздал", "нараду"}},
        {"Hello", "#Hola @amigo", "Hola amigo", {"Hola", "amigo"}},
        {"*смеётся* Ну и ну", "*сміється* Ну і ну", "*сміється* Ну і ну", {}},
        {"*смеётся* Ну", "*смеётся* Ну", "*смеётся* Ну", {}},
        {"2*3", "2*3 a*b", "2*3 a*b", {}},
        {"Всё", "Все", "Все", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translated);
        std::vector<std::string> unknown;
        EXPECT_EQ(ApertiumTranslator::takeUnknownMarks(c.source, c.translated, unknown), c.text);
        EXPECT_EQ(unknown, c.unknown);
    }
}

TEST(ApertiumTranslator, DropsSurfaceFormsLikeTheTaggerDoes)
{
    EXPECT_EQ(ApertiumTranslator::dropSurfaceForms("^Привет/привет<ij>$^,/,<cm>$ ^a\\/b/a\\/b<n>$"),
              "^привет<ij>$^,<cm>$ ^a\\/b<n>$");
    EXPECT_EQ(ApertiumTranslator::dropSurfaceForms("[<b>]^x/y$"), "[<b>]^y$");
}

TEST(ApertiumTranslator, PutsBackTheClosingPunctuationAPairDrops)
{
    const struct {
        const char* source;
        const char* translated;
        const char* kept;
    } cases[] = {
        {"Привет друг.", "Привіт друг\n", "Привіт друг.\n"},
        {"Где ты?!", "Де ти", "Де ти?!"},
        {"Ну…", "Ну", "Ну…"},
        {"Стой...", "Стій", "Стій..."},
        {"Где ты?", "Де ти?", "Де ти?"},        // the pair kept it
        {"Бежим", "Біжимо", "Біжимо"},          // nothing to keep
        {"Привет.", "", ""},                    // nothing translated stays nothing
        {"Привет.  \n", "Привіт \n", "Привіт. \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ApertiumTranslator::keepFinalPunctuation(c.source, c.translated), c.kept);
    }
}

TEST(ApertiumTranslator, KnowsWhichPairsDebianHas)
{
    EXPECT_EQ(ApertiumTranslator::modeFor("ru", "uk"), "rus-ukr");
    EXPECT_EQ(ApertiumTranslator::modeFor("es", "pt"), "es-pt_BR");
    EXPECT_EQ(ApertiumTranslator::modeFor("en", "ru"), "");
    EXPECT_FALSE(ApertiumTranslator().hasPair("en", "ru"));
    EXPECT_FALSE(ApertiumTranslator("/nonexistent").hasPair("ru", "uk"));
}

// The Russian lines below made Debian's apertium-tagger crash before the tagger was replaced.
TEST(ApertiumTranslator, TranslatesRussianIntoUkrainian)
{
    const ApertiumTranslator translator;
    if (!translator.hasPair("ru", "uk")) GTEST_SKIP() << "apertium-rus-ukr is not installed";
    const auto outcome = translator.translate("Привет, это проверка голоса для нашей программы.", "ru", "uk");
    ASSERT_TRUE(outcome.text) << outcome.error;
    EXPECT_NE(outcome.text->find("Привіт"), std::string::npos) << *outcome.text;
    EXPECT_NE(outcome.text->find("перевірка"), std::string::npos) << *outcome.text;
    // The pair has no «нашей»: it is told, and left as it was.
    EXPECT_EQ(outcome.unknown, std::vector<std::string>{"нашей"}) << *outcome.text;
    // Words the pair does not know are told, and come back unmarked.
    const auto half = translator.translate("Ты опять опоздал на нараду.", "ru", "uk");
    ASSERT_TRUE(half.text) << half.error;
    EXPECT_EQ(half.text->find('*'), std::string::npos) << *half.text;
    EXPECT_NE(std::find(half.unknown.begin(), half.unknown.end(), "опять"), half.unknown.end()) << *half.text;
    // Shell characters in the text stay text.
    const auto quoted = translator.translate("Я иду домой; $(touch /tmp/x) `id`", "ru", "uk");
    ASSERT_TRUE(quoted.text) << quoted.error;
    EXPECT_NE(quoted.text->find("$(touch /tmp/x)"), std::string::npos) << *quoted.text;
}

TEST(ApertiumTranslator, TranslatesEnglishIntoSpanish)
{
    const ApertiumTranslator translator;
    if (!translator.hasPair("en", "es")) GTEST_SKIP() << "apertium-en-es is not installed";
    const auto outcome = translator.translate("hello world", "en", "es");
    ASSERT_TRUE(outcome.text) << outcome.error;
    EXPECT_NE(outcome.text->find("hola"), std::string::npos) << *outcome.text;
    EXPECT_FALSE(translator.translate("hello", "en", "ru").text);
}

// Several texts in one run come back each as it comes alone: nothing leaks from one piece into
// the next, a line break, a blank text or a null inside a text keeps its piece, and the Russian
// pair's two-part run (constraint grammar, then the rest) holds its pieces apart as well.
TEST(ApertiumTranslator, ManyTextsInOneRunEachComeBackAsTheyComeAlone)
{
    const ApertiumTranslator translator;
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {"en", "es",
         {"Where were you last night?", "i waited for you at the docks", "Next time, call me first, will you",
          "two lines\nin one piece", "", "The boat leaves at dawn.", std::string("a null\0inside", 13)}},
        {"ru", "uk", {"Привет, это проверка голоса.", "Я иду домой", "Где ты был вчера вечером?"}},
    };
    for (const Case& c : cases) {
        if (!translator.hasPair(c.from, c.to)) continue;
        const auto many = translator.translateMany(c.texts, c.from, c.to);
        ASSERT_EQ(many.size(), c.texts.size()) << c.from;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            std::string alone = c.texts[i];
            std::erase(alone, '\0');
            const auto one = translator.translate(alone, c.from, c.to);
            ASSERT_TRUE(many[i].text) << c.from << " " << i << ": " << many[i].error;
            ASSERT_TRUE(one.text) << one.error;
            EXPECT_EQ(*many[i].text, *one.text) << c.from << " " << i;
        }
    }
    // A pair that is not there fails each text on its own, as translate() does.
    const auto missing = ApertiumTranslator("/nonexistent").translateMany({"a", "b"}, "en", "es");
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_FALSE(missing[0].text);
    EXPECT_FALSE(missing[1].text);
}
}  // namespace
