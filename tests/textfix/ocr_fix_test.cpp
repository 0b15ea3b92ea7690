#include "textfix/ocr_fix.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

struct RepairCase {
    const char* in;
    bool ukrainian;
    const char* out;
};

TEST(OCRFix, RepairsTheTypicalRecognitionErrors)
{
    const RepairCase cases[] = {
        {"", false, ""},
        {"Пpивет", false, "Привет"},              // Latin p inside a Cyrillic word
        {"0на", false, "Она"},                    // a leading digit is upper case
        {"м0л0к0", false, "молоко"},
        {"ДОМ3", false, "ДОМЗ"},                  // upper-case neighbour
        {"3десь", false, "Здесь"},
        {"ЗА6ОР", false, "ЗАБОР"},
        {"Hello", false, "Hello"},                // no Cyrillic letter
        {"2024", false, "2024"},
        {"Я сказал OK и Hello в 1999", false, "Я сказал OK и Hello в 1999"},
        {"abcд", false, "abcд"},                  // three Latin, one Cyrillic: stays
        {"abд", false, "abд"},                    // two Latin, one Cyrillic: stays
        {"Bсе", false, "Все"},                    // Latin B before «се»
        {"abдж", false, "аьдж"},                  // a tie is repaired
        {"| Привет | мир", false, "Привет мир"},
        {"Привет ,как дела ?", false, "Привет, как дела?"},
        {"сказал:да", false, "сказал: да"},
        {"дом.Там", false, "дом. Там"},
        {"пере- ход", false, "пере-ход"},
        {"мiй", false, "мiй"},                    // Latin i stays without Ukrainian
        {"мiй", true, "мій"},
        {"Iван", false, "Iван"},
        {"Iван", true, "Іван"},
        {"з'iдати", true, "з'ідати"},
        {"  текст\t", false, "текст"},
        {"текст\n", false, "текст\n"},            // line breaks at the ends stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(OCRFix::fix(QString::fromUtf8(c.in), c.ukrainian), QString::fromUtf8(c.out));
    }
}

TEST(OCRFix, TellsUkrainianTextByItsOwnLetters)
{
    EXPECT_TRUE(OCRFix::looksUkrainian(QStringLiteral("Привіт")));
    EXPECT_TRUE(OCRFix::looksUkrainian(QStringLiteral("ҐАНОК")));
    EXPECT_FALSE(OCRFix::looksUkrainian(QStringLiteral("Привет")));
    EXPECT_FALSE(OCRFix::looksUkrainian(QStringLiteral("i")));
    EXPECT_FALSE(OCRFix::looksUkrainian(QString()));
}

}  // namespace
}  // namespace tolveramin
