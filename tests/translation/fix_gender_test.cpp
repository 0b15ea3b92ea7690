#include "translation/fix_gender.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(FixGender, PutsWhatTheSpeakerSaysOfThemselvesIntoTheirGender)
{
    const Gender F = Gender::Female;
    const Gender M = Gender::Male;
    const DubLanguage ru = DubLanguage::Russian;
    const DubLanguage uk = DubLanguage::Ukrainian;
    const struct {
        const char* in;
        Gender gender;
        DubLanguage language;
        const char* out;
    } cases[] = {
        {"я был готов", F, ru, "я была готова"},              // ending rule, then the table
        {"Я не знал", F, ru, "Я не знала"},                    // a particle is passed over
        {"я пришёл, и он", F, ru, "я пришла, и он"},           // the comma ends the look
        {"я пришёл и пошёл", F, ru, "я пришла и пошёл"},       // «и» ends it too
        {"Я ведь уже всё сам сделал", F, ru, "Я ведь уже всё сама сделал"},  // the fifth token stays
        {"я остался", F, ru, "я осталась"},
        {"Я Был там", F, ru, "Я Была там"},                    // the capital is kept
        {"я был там. Я был рад", F, ru, "я была там. Я была рада"},
        {"ты был там", F, ru, "ты был там"},                   // no «я»
        {"я устала", M, ru, "я устал"},                        // the table read backwards
        {"я сказала", M, ru, "я сказал"},
        {"я осталась", M, ru, "я остался"},
        {"я зробив", F, uk, "я зробила"},
        {"я повернувся", F, uk, "я повернулася"},
        {"я був готовий", F, uk, "я була готова"},
        {"я зробила", M, uk, "я зробила"},                     // no ending rules this way
        {"я була", M, uk, "я був"},
        {"я был готов", Gender::Unknown, ru, "я был готов"},
        {"yo estaba listo", F, DubLanguage::Spanish, "yo estaba listo"},
        {"я был готов", F, DubLanguage::Portuguese, "я был готов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fixGender(QString::fromUtf8(c.in), c.gender, c.language), QString::fromUtf8(c.out));
    }
}

TEST(FixGender, AFeminineFormOfTwoSpellingsTurnsIntoEitherOfThem)
{
    const QString male = fixGender(QStringLiteral("я мертва"), Gender::Male, DubLanguage::Russian);
    EXPECT_TRUE(male == QStringLiteral("я мёртв") || male == QStringLiteral("я мертв")) << male.toStdString();
}

TEST(FixGender, AfterOneVerbOnlyTheTableChangesFurtherWords)
{
    // «знал» would take the ending rule, but a verb was already changed after this «я».
    EXPECT_EQ(fixGender(QStringLiteral("я был знал"), Gender::Female, DubLanguage::Russian),
              QStringLiteral("я была знал"));
    EXPECT_EQ(fixGender(QStringLiteral("я была знала"), Gender::Male, DubLanguage::Russian),
              QStringLiteral("я был знала"));
}

}  // namespace
}  // namespace tolveramin
