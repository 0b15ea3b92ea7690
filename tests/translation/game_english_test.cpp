/*
 * Drives GameEnglish with fakes for the clock, the translator and the spell checker, but with a
 * real UserDefaults file in a temporary directory. A line passes through name protection, the
 * memory lookup, at most one shared request per key, and last the gender repair for the one who
 * asked. The tests hold and release the fake translator to see how waiters share a request, and
 * read the stored dictionary to see what is kept between objects.
 */
#include "translation/game_english.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_line_translator.h"
#include "fakes/fake_spell_checker.h"
#include "textfix/text_printing.h"
#include "translation/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

// Owns all that GameEnglish refers to. A test must call make() before translate(), because
// translate() uses m_english without a check.
class GameEnglishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On Linux Qt takes its data location from XDG_DATA_HOME, so files meant for it land in
        // the temporary directory and leave the user's own data alone.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        // A name is rewritten only if the spell checker takes it for an English word; "geralt"
        // marked as misspelled is how Geralt keeps its Latin letters below.
        spelling.misspell(QStringLiteral("en"), QStringLiteral("geralt"));
        spelling.misspell(QStringLiteral("en"), QStringLiteral("tarven"));
    }
    UserDefaults& defaults()
    {
        // Created on first use and then kept, so a second make() sees what the first object
        // stored.
        if (!m_defaults) m_defaults = std::make_unique<UserDefaults>(m_dir.path() + QStringLiteral("/defaults.json"));
        return *m_defaults;
    }
    GameEnglish& make()
    {
        // The choice is read through the lambda when it is needed, so a test may change it after
        // make(). A repeated call constructs the new object before the assignment destroys the old
        // one, which ends the life of references returned earlier.
        m_english = std::make_unique<GameEnglish>(defaults(), translator, spelling, [this] { return choice; }, m_clock);
        return *m_english;
    }
    Result<GameEnglish::Translation> translate(const QString& line, DubLanguage target = DubLanguage::Russian,
                                               Gender gender = Gender::Male, const QSet<QString>& names = {})
    {
        return runTask(m_english->translate(line, target, gender, names));
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeLineTranslator translator;
    FakeSpellChecker spelling;
    TranslatorChoice choice = TranslatorChoice::Auto;
    std::unique_ptr<UserDefaults> m_defaults;
    // Declared last so that it is destroyed first, while the defaults, translator, spell checker
    // and clock it was given still exist.
    std::unique_ptr<GameEnglish> m_english;
};

// The key is the short language code, a bar, and the line in lower case with blanks collapsed and
// trimmed and the curly apostrophe made straight. Portuguese gives "pt", not the longer "pt-BR".
// The translator still gets the line as it was written.
TEST_F(GameEnglishTest, CacheKeysNormaliseTheLineOnly)
{
    EXPECT_EQ(GameEnglish::cacheKey(QStringLiteral("Hello   there"), DubLanguage::Russian), QStringLiteral("ru|hello there"));
    EXPECT_EQ(GameEnglish::cacheKey(QStringLiteral("hello there’s"), DubLanguage::Russian), QStringLiteral("ru|hello there's"));
    EXPECT_EQ(GameEnglish::cacheKey(QStringLiteral(" hello\n there \t"), DubLanguage::Russian), QStringLiteral("ru|hello there"));
    EXPECT_EQ(GameEnglish::cacheKey(QStringLiteral("Hi"), DubLanguage::Portuguese), QStringLiteral("pt|hi"));

    GameEnglish& english = make();
    ASSERT_TRUE(translate(QStringLiteral("Hello   there")).ok());
    EXPECT_EQ(translator.asked().front().text, QStringLiteral("Hello   there"));  // sent as given
    EXPECT_EQ(translator.asked().front().from, QStringLiteral("en"));
    ASSERT_TRUE(translate(QStringLiteral("Hello   there"), DubLanguage::Ukrainian).ok());
    EXPECT_EQ(english.cacheSize(), 2);  // one entry per target
    const auto again = translate(QStringLiteral("hello there"));
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->fromMemory);
    // Two requests for three calls: Russian, Ukrainian, and the third answered from the Russian
    // entry, since "hello there" and "Hello   there" share one key.
    EXPECT_EQ(translator.asked().size(), 2);
}

TEST_F(GameEnglishTest, TwoWaitersOnAPrefetchedLineMakeOneRequestAndGetTheirOwnGender)
{
    GameEnglish& english = make();
    translator.answer(QStringLiteral("I was ready."), QStringLiteral("Я был готов."));
    // Answers are held back from here, so the prefetch stays in flight while the waiters join it;
    // without this they could find a finished entry in the cache.
    translator.hold();
    choice = TranslatorChoice::Gemini;
    english.prefetch(QStringLiteral("I was ready."), DubLanguage::Russian, {});
    EXPECT_TRUE(english.isInFlight(QStringLiteral("I was ready."), DubLanguage::Russian));
    english.prefetch(QStringLiteral("I was ready."), DubLanguage::Russian, {});

    auto woman = english.translate(QStringLiteral("I was ready."), DubLanguage::Russian, Gender::Female, {});
    // Different case and a doubled blank, yet the key is still "ru|i was ready.", so this call
    // joins the same request.
    auto man = english.translate(QStringLiteral("i was  ready."), DubLanguage::Russian, Gender::Male, {});
    translator.release();
    const auto female = runTask(std::move(woman));
    const auto male = runTask(std::move(man));

    ASSERT_EQ(translator.asked().size(), 1);
    EXPECT_EQ(translator.asked().front().choice, TranslatorChoice::Gemini);
    ASSERT_TRUE(female.ok());
    ASSERT_TRUE(male.ok());
    // The repair runs per waiter on the shared answer: «был готов» becomes «была готова» for the
    // woman, while the man gets the translator's text unchanged.
    EXPECT_EQ(female->text, QStringLiteral("Я была готова."));
    EXPECT_EQ(male->text, QStringLiteral("Я был готов."));
    EXPECT_FALSE(female->fromMemory);
    EXPECT_FALSE(english.isInFlight(QStringLiteral("I was ready."), DubLanguage::Russian));
    // The cache holds the translator's text, not a repaired one.
    EXPECT_EQ(defaults().dictionaryValue(GameEnglish::kCacheKey)->value(QStringLiteral("ru|i was ready.")).toString(),
              QStringLiteral("Я был готов."));
}

TEST_F(GameEnglishTest, AFailureReachesEveryWaiterAndLeavesNothingBehind)
{
    GameEnglish& english = make();
    const Failure failure{FailureKind::ServiceUnreachable, QStringLiteral("Нет сети."), QStringLiteral("offline")};
    translator.answer(QStringLiteral("Run!"), failure);
    translator.hold();
    auto first = english.translate(QStringLiteral("Run!"), DubLanguage::Russian, Gender::Male, {});
    auto second = english.translate(QStringLiteral("Run!"), DubLanguage::Russian, Gender::Female, {});
    translator.release();
    // Pointers, because running a task consumes it and each one has to be moved out of its own
    // variable.
    for (auto* task : {&first, &second}) {
        const auto result = runTask(std::move(*task));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().userText, QStringLiteral("Нет сети."));
    }
    EXPECT_EQ(translator.asked().size(), 1);
    EXPECT_FALSE(english.isCached(QStringLiteral("Run!"), DubLanguage::Russian));
    EXPECT_FALSE(english.isInFlight(QStringLiteral("Run!"), DubLanguage::Russian));

    // A failure is not remembered, so the same line is sent again and can now succeed: the second
    // request in all.
    translator.answer(QStringLiteral("Run!"), QStringLiteral("Беги!"));
    EXPECT_EQ(translate(QStringLiteral("Run!"))->text, QStringLiteral("Беги!"));
    EXPECT_EQ(translator.asked().size(), 2);
}

// An empty answer counts as success for the caller, but storing it would keep later calls from
// asking again.
TEST_F(GameEnglishTest, AnEmptyTranslationIsReturnedButNotCached)
{
    GameEnglish& english = make();
    translator.answer(QStringLiteral("..."), QString());
    const auto result = translate(QStringLiteral("..."));
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->text.isEmpty());
    EXPECT_EQ(english.cacheSize(), 0);
}

TEST_F(GameEnglishTest, OneCharacterIsNotPrefetchedButStillTranslated)
{
    GameEnglish& english = make();
    english.prefetch(QStringLiteral("A"), DubLanguage::Russian, {});
    EXPECT_TRUE(translator.asked().isEmpty());
    EXPECT_TRUE(translate(QStringLiteral("A")).ok());
    EXPECT_EQ(translator.asked().size(), 1);
}

TEST_F(GameEnglishTest, TheCacheKeepsSixHundredLinesDroppingTheFirstStored)
{
    GameEnglish& english = make();
    for (int i = 0; i < GameEnglish::kLimit; ++i)
        ASSERT_TRUE(translate(QStringLiteral("Line %1").arg(i)).ok());
    EXPECT_EQ(english.cacheSize(), 600);
    EXPECT_TRUE(translate(QStringLiteral("Line 0"))->fromMemory);  // a hit does not make it younger
    ASSERT_TRUE(translate(QStringLiteral("Line 600")).ok());
    EXPECT_EQ(english.cacheSize(), 600);
    EXPECT_FALSE(english.isCached(QStringLiteral("Line 0"), DubLanguage::Russian));
    EXPECT_TRUE(english.isCached(QStringLiteral("Line 1"), DubLanguage::Russian));

    // The cache survives a restart.
    GameEnglish& again = make();
    EXPECT_EQ(again.cacheSize(), 600);
    EXPECT_TRUE(translate(QStringLiteral("Line 600"))->fromMemory);
}

TEST_F(GameEnglishTest, AStoredCacheThatIsNotADictionaryOfStringsIsKeptAside)
{
    // The value 3 is not a string, so the cache starts empty and the old content moves to a key
    // with the ".corrupt-" suffix instead of being overwritten.
    defaults().setDictionary(GameEnglish::kCacheKey, QJsonObject{{QStringLiteral("ru|hi"), 3}});
    GameEnglish& english = make();
    EXPECT_EQ(english.cacheSize(), 0);
    bool kept = false;
    for (const QString& key : defaults().keys())
        kept = kept || key.startsWith(GameEnglish::kCacheKey + QStringLiteral(".corrupt-"));
    EXPECT_TRUE(kept);
}

// Names are matched as whole words in their exact case: "Hopeful" does not contain the name Hope,
// and "hope" is the plain word. The two-letter Al stays as it is, and so does Geralt, which the
// spell checker does not know.
TEST_F(GameEnglishTest, NamesThatAreEnglishWordsAreWrittenInCyrillicForCyrillicTargets)
{
    GameEnglish& english = make();
    const QSet<QString> names{QStringLiteral("Hope"), QStringLiteral("Geralt"), QStringLiteral("Al"),
                              QStringLiteral("Hunter Rose"), QStringLiteral("Жора")};
    EXPECT_EQ(english.protectNames(QStringLiteral("Hope is here, Geralt"), names),
              QStringLiteral("Хоп is here, Geralt"));
    EXPECT_EQ(english.protectNames(QStringLiteral("Hopeful Al"), names), QStringLiteral("Hopeful Al"));
    EXPECT_EQ(english.protectNames(QStringLiteral("hope dies"), names), QStringLiteral("hope dies"));  // case-sensitive
    EXPECT_EQ(english.protectNames(QStringLiteral("Ask Hunter Rose"), names), QStringLiteral("Ask Хантер Рос"));

    ASSERT_TRUE(translate(QStringLiteral("Hope is here"), DubLanguage::Ukrainian, Gender::Male, names).ok());
    EXPECT_EQ(translator.asked().back().text, QStringLiteral("Хоп is here"));
    // Spanish is written in Latin letters, so the name goes to the translator untouched.
    ASSERT_TRUE(translate(QStringLiteral("Hope is here"), DubLanguage::Spanish, Gender::Male, names).ok());
    EXPECT_EQ(translator.asked().back().text, QStringLiteral("Hope is here"));
    // The spell checker was asked once per word.
    EXPECT_EQ(spelling.checked().count(QStringLiteral("en:hope")), 1);
}

// Letter groups have to be tried before single letters, or "Sh" in Shepard would not come out as
// one Ш. The last step drops a final е when the result is longer than three letters: Хопе becomes
// Хоп, but Абе stays.
TEST_F(GameEnglishTest, TransliterationFollowsTheOrderedRules)
{
    const struct {
        const char* latin;
        const char* cyrillic;
    } cases[] = {
        {"Hope", "Хоп"},              // the final е of a longer result goes
        {"Hunter", "Хантер"},         // u → а
        {"Shepard", "Шепард"},
        {"Cheryl", "Черил"},
        {"Lee", "Ли"},
        {"Kay", "Кэй"},
        {"Wex", "Уекс"},
        {"Jack", "Джак"},
        {"Joe", "Джо"},
        {"Abe", "Абе"},              // three letters: the е stays
        {"Mary  Jane", "Мари  Джан"}, // an empty piece keeps its blank
        {"R2D2", "Р2д2"},           // digits pass; only the first letter is upper case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latin);
        EXPECT_EQ(GameEnglish::transliterate(QString::fromUtf8(c.latin)), QString::fromUtf8(c.cyrillic));
    }
}

}  // namespace
}  // namespace tolveramin
