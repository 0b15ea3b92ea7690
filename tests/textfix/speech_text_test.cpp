/*
 * Runs three SpeechText clean-ups, for punctuation, shouted capitals and stress marks, over tables
 * of input and expected output. The loops convert both UTF-8 literals to QString and put the input
 * in a trace, so a failed row can be told from its neighbours. The rows share no state and can be
 * reordered.
 */
#include "textfix/speech_text.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

struct ShapeCase {
    const char* in;
    const char* out;
};

TEST(SpeechText, PunctuationIsReducedForTheVoice)
{
    // Three dots or two ellipsis characters shrink to one ellipsis, but two dots stay. The hyphen
    // in "кто-то" is not treated as a dash.
    const ShapeCase cases[] = {
        {"Что?!!", "Что?!"},
        {"Что!?", "Что?!"},
        {"Нет!!!", "Нет!"},
        {"Да???", "Да?"},
        {"Ну...", "Ну…"},
        {"Ну……", "Ну…"},
        {"Стой!.", "Стой!"},
        {"слово—слово", "слово — слово"},
        {"слово – слово", "слово — слово"},
        {"Ну..", "Ну.."},
        {"— Привет", "— Привет"},
        {"кто-то  там", "кто-то там"},
        {"  Эй!  ", "Эй!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SpeechText::punctuation(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(SpeechText, ShoutedCapitalsAreLowered)
{
    // The double blank in "Привет,  ДРУЖИЩЕ" survives, because calmCaps() leaves spacing alone
    // where punctuation() reduces it.
    const ShapeCase cases[] = {
        {"ЧТО ТЫ ДЕЛАЕШЬ? СТОЙ!", "Что ты делаешь? Стой!"},
        {"«ЭЙ, ТЫ!»", "«ЭЙ, ТЫ!»"},
        {"Это НЕВОЗМОЖНО, понимаешь", "Это невозможно, понимаешь"},
        {"Привет,  ДРУЖИЩЕ", "Привет,  дружище"},
        {"Летим в США и NASA", "Летим в США и NASA"},
        {"НУ И ЧТО… — «ДА ЛАДНО»", "Ну и что… — «Да ладно»"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SpeechText::calmCaps(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(SpeechText, PlusMarksBecomeAccentsOnRussianVowels)
{
    // The combining accent follows its vowel, so "Т+а" and "а+р" both end as "а" plus U+0301.
    const ShapeCase cases[] = {
        {"Т+арвен", "Та\u0301рвен"},
        {"Та+рвен", "Та\u0301рвен"},
        {"а+о", "ао\u0301"},          // before a vowel wins
        {"5+3", "5+3"},
        {"дом+", "дом+"},
        {"ї+ж", "ї+ж"},               // Ukrainian vowels take no accent
        {"без плюса", "без плюса"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SpeechText::stressMarks(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

}  // namespace
}  // namespace tolveramin
