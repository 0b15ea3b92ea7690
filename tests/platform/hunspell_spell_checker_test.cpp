/*
 * Checks the Hunspell spell checker against the dictionaries installed on the machine, both by
 * direct questions and through OfflineFix::correct, which turns its suggestions into repaired
 * lines. The fixture builds one checker per test and skips the test when a needed dictionary is
 * absent, so the expectations rest on real word lists. The tests keep two layers apart: what the
 * checker offers for a word, and which of those offers the repair accepts.
 */
#include "platform/linux/hunspell_spell_checker.h"

#include "textfix/offline_fix.h"
#include "textfix/text_printing.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tolveramin {
namespace {

// The Debian dictionaries (hunspell-ru, hunspell-uk, hunspell-en-us) under the offline repair.
class HunspellSpellCheckerTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the message names the
    // first missing language. The variable is set for the whole process and is not put back
    // afterwards.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        for (const char* language : {"ru", "uk", "en"})
            if (!checker.hasDictionary(QString::fromLatin1(language)))
                GTEST_SKIP() << "no Hunspell dictionary for " << language;
    }
    // Declared before the checker, so the directory exists first and is deleted last.
    QTemporaryDir m_dir;
    HunspellSpellChecker checker;
};

TEST_F(HunspellSpellCheckerTest, RepairsRecognitionErrorsAndRefusesOtherWords)
{
    // Rows whose `in` equals `out` are refusals: the line must come back untouched although the
    // checker may have an offer for it.
    const struct {
        const char* language;
        const char* in;
        const char* out;
        const char* why;
    } cases[] = {
        {"ru", "Он сжазал правду", "Он сказал правду", "ж read for к"},
        {"ru", "Сжазал он", "Сказал он", "capital kept at the sentence start"},
        {"ru", "Где кортошка?", "Где картошка?", "о read for а"},
        {"ru", "Тут дорга", "Тут дорга", "the checker offers «дрога»: р/о is no lookalike"},
        {"ru", "Молоко на столе", "Молоко на столе", "nothing misspelled"},
        {"ru", "Нас жлут у входа", "Нас жлут у входа", "«жнут» and «ждут» are both a look-alike away"},
        {"uk", "Він зробнв це", "Він зробив це", "н read for и"},
        {"uk", "Я дяжую", "Я дяжую", "the checker offers «дожую»: я/о is no lookalike"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OfflineFix::correct(QString::fromUtf8(c.in), QString::fromLatin1(c.language), {}, checker),
                  QString::fromUtf8(c.out));
    }
}

TEST_F(HunspellSpellCheckerTest, KnowsEnglishWordsFromNames)
{
    for (const char* word : {"hope", "hunter", "hello"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(checker.isCorrect(QString::fromLatin1(word), QStringLiteral("en")));
    }
    for (const char* word : {"geralt", "tarven"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(checker.isCorrect(QString::fromLatin1(word), QStringLiteral("en")));
    }
    // Two neighbouring letters swapped. The checker itself returns such a correction, while the
    // repair above refuses the swap that turns «дорга» into «дрога».
    EXPECT_EQ(checker.correction(QStringLiteral("wrold"), QStringLiteral("en")), QStringLiteral("world"));
}

TEST_F(HunspellSpellCheckerTest, ALanguageWithoutADictionaryChecksNothing)
{
    // No dictionary means no complaint: each word counts as correct and none gets a correction. A
    // caller that must tell "correct" from "unknown" has to ask hasDictionary first.
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("qwzx"), QStringLiteral("xx")));
    EXPECT_EQ(checker.correction(QStringLiteral("qwzx"), QStringLiteral("xx")), std::nullopt);
    // An empty directory gives the same result even for Russian, so the misspelling «сжазал»
    // passes here.
    HunspellSpellChecker nowhere(m_dir.path());
    EXPECT_FALSE(nowhere.hasDictionary(QStringLiteral("ru")));
    EXPECT_TRUE(nowhere.isCorrect(QStringLiteral("сжазал"), QStringLiteral("ru")));
}

TEST_F(HunspellSpellCheckerTest, RecognitionKnowsSpanishAndPortugueseWhileTheRepairStaysWithItsLanguages)
{
    // This checker is given a longer language list than the fixture's. Spanish and Portuguese are
    // checked here because SetUp asks only for the other three.
    HunspellSpellChecker recognition(QStringLiteral("/usr/share/hunspell"), HunspellSpellChecker::recognitionLanguages());
    for (const char* language : {"es", "pt"})
        if (!recognition.hasDictionary(QString::fromLatin1(language)))
            GTEST_SKIP() << "no Hunspell dictionary for " << language;
    EXPECT_TRUE(recognition.isCorrect(QStringLiteral("mañana"), QStringLiteral("es")));
    EXPECT_FALSE(recognition.isCorrect(QStringLiteral("mañama"), QStringLiteral("es")));
    EXPECT_TRUE(recognition.isCorrect(QStringLiteral("posso"), QStringLiteral("pt")));
    EXPECT_FALSE(recognition.isCorrect(QStringLiteral("pesso"), QStringLiteral("pt")));
    EXPECT_TRUE(recognition.isCorrect(QStringLiteral("сказал"), QStringLiteral("ru")));

    // The repair's checker opens neither, so it corrects nothing in them…
    EXPECT_FALSE(checker.hasDictionary(QStringLiteral("es")));
    EXPECT_FALSE(checker.hasDictionary(QStringLiteral("pt")));
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("mañama"), QStringLiteral("es")));
    EXPECT_EQ(checker.correction(QStringLiteral("pesso"), QStringLiteral("pt")), std::nullopt);
    // …and the repair leaves Latin lines alone whatever checker it is given.
    for (HunspellSpellChecker* given : {&checker, &recognition}) {
        // The second checker does know that «quedarmos» and «mañama» deserve a look, so an
        // unchanged line shows that the refusal lies in OfflineFix and not in a missing
        // dictionary.
        EXPECT_EQ(OfflineFix::correct(QStringLiteral("No podemos quedarmos aquí mañama."), QStringLiteral("es"), {}, *given),
                  QStringLiteral("No podemos quedarmos aquí mañama."));
        EXPECT_EQ(OfflineFix::correct(QStringLiteral("Não pesso ficar aqui."), QStringLiteral("pt"), {}, *given),
                  QStringLiteral("Não pesso ficar aqui."));
    }
    // The counterpart: with the same longer list, a Russian line is still repaired.
    EXPECT_EQ(OfflineFix::correct(QStringLiteral("Он сжазал правду"), QStringLiteral("ru"), {}, recognition),
              QStringLiteral("Он сказал правду"));
}

TEST_F(HunspellSpellCheckerTest, SeveralThreadsMayAskAtOnce)
{
    // Four threads share the one checker and ask 20 times each, 80 calls in all. Wrong answers are
    // only counted in the threads; the total is read after every join, when no thread can still
    // change it.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                if (checker.correction(QStringLiteral("сжазал"), QStringLiteral("ru")) != QStringLiteral("сказал"))
                    ++wrong;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tolveramin
