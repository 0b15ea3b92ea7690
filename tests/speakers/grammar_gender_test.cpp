// Grammatical gender of Russian first-person lines.
#include "speakers/grammar_gender.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(GrammarGender, CountsFirstPersonFormsOfEachGender)
{
    const struct {
        const char* line;
        std::optional<Gender> gender;
    } cases[] = {
        {"Я сама всё сделала.", Gender::Female},
        {"Я не знала", Gender::Female},
        {"Я СКАЗАЛА", Gender::Female},
        {"Я уже устал.", Gender::Male},
        {"Ну, я готов идти", Gender::Male},
        {"Я рада. Я готов.", std::nullopt},          // one match each
        {"Она сказала, что я прав. Я устала.", std::nullopt},
        {"Мая знала", std::nullopt},                 // «я» inside a word is no pronoun
        {"Я знал, я видел, я ушла", Gender::Male},
        {"Я сделала бы", Gender::Female},
        {"Я ла", std::nullopt},                      // a verb needs two letters before «ла»
        {"Я сделалась", Gender::Female},
        {"Я сделался", Gender::Male},
        {"Ничего особенного", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GrammarGender::of(QString::fromUtf8(c.line)), c.gender) << c.line;
}

}  // namespace
}  // namespace tolveramin
