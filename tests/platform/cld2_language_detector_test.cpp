/*
 * Gives Cld2LanguageDetector one passage in each of five languages and compares the code it
 * returns, then checks that blank text yields no language.
 */
#include "platform/linux/cld2_language_detector.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(Cld2LanguageDetector, NamesTheLanguagesOfTheDubbing)
{
    const Cld2LanguageDetector detector;
    const struct {
        const char* text;
        // Two-letter codes without a region: Brazilian wording still gives pt. Empty text and text
        // of spaces alone give nullopt, so a caller must be ready for no answer.
        std::optional<QString> language;
    } cases[] = {
        {"Where did you put the key? I have been looking for it all morning.", QStringLiteral("en")},
        {"Куда ты положил ключ? Я всё утро его ищу и не могу найти.", QStringLiteral("ru")},
        {"Куди ти поклав ключ? Я весь ранок його шукаю і не можу знайти.", QStringLiteral("uk")},
        {"¿Dónde pusiste la llave? La he estado buscando toda la mañana.", QStringLiteral("es")},
        {"Onde você colocou a chave? Estou procurando por ela a manhã inteira.", QStringLiteral("pt")},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detector.detect(QString::fromUtf8(c.text)), c.language);
    }
}

}  // namespace
}  // namespace tolveramin
