// Speaker labels: splitting, stacked blocks, spoken text and what a label says.
#include "speakers/speaker_parser.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// rest is read only when speaker is set, so both are nullptr in the cases without a label.
struct SplitCase {
    const char* line;
    const char* speaker;  // nullptr: no speaker, the line comes back whole
    const char* rest;
};

TEST(SpeakerParser, SplitsLabelsOffTheirLines)
{
    const SplitCase cases[] = {
        {"Люсия: Пошли отсюда.", "Люсия", "Пошли отсюда."},
        {"Lucia: Move!", "Люсия", "Move!"},                 // the alias table
        {"ДЖЕЙСОН: Давай.", "Джейсон", "Давай."},            // capitals in title case, then the alias
        {"СТАРЫЙ РЫБАК: Клюёт!", "Старый Рыбак", "Клюёт!"},
        {"ОХРАННИК — Стоять!", "Охранник", "Стоять!"},       // a dashed label in capitals
        {"ОХРАННИК - Стоять!", "Охранник", "Стоять!"},
        {"Охранник — Стоять!", nullptr, nullptr},           // a dashed label must be in capitals
        {"Старый рыбак: Клюёт!", "Старый рыбак", "Клюёт!"},  // the role pattern
        {"Цель: Найти машину", nullptr, nullptr},
        {"Ну: да", nullptr, nullptr},
        {"Миссия выполнена: отлично", nullptr, nullptr},
        {"Я: нет", nullptr, nullptr},
        {"Слушаю: да", nullptr, nullptr},                   // one word of five letters with a verb ending
        {"Знаете: это не так", nullptr, nullptr},
        {"Стою: тут", "Стою", "тут"},                        // four letters: accepted whatever the ending
        {"Привет. Джейсон: Хай", "Привет. Джейсон", "Хай"},  // a full stop is a label character
        {"Он сказал. Майкл Де Санта: Ну что", "Майкл Де Санта", "Ну что"},
        {"Просто текст без метки", nullptr, nullptr},
        {"Лестер:\nСтрока с переносом\nи ещё", "Лестер", "Строка с переносом\nи ещё"},
    };
    for (const auto& c : cases) {
        const auto split = SpeakerParser::split(QString::fromUtf8(c.line));
        if (c.speaker) {
            EXPECT_EQ(split.speaker, QString::fromUtf8(c.speaker)) << c.line;
            EXPECT_EQ(split.line, QString::fromUtf8(c.rest)) << c.line;
        } else {
            // The message is built only when the expectation fails, that is when speaker holds a
            // value, so the dereference never meets an empty optional.
            EXPECT_FALSE(split.speaker.has_value()) << c.line << " → " << split.speaker->toStdString();
            EXPECT_EQ(split.line, QString::fromUtf8(c.line)) << c.line;
        }
    }
}

TEST(SpeakerParser, CutsStackedBlocksPerSpeaker)
{
    // Cutting has to come before splitting: split alone takes "Привет. Джейсон" as one label,
    // while lines first parts the greeting from "Джейсон: Хай". A full stop with no label after it
    // cuts nothing, so two plain sentences stay one piece.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"Люсия: Пошли. Джейсон: Идём! Люсия: Быстрее.",
         {"Люсия: Пошли.", "Джейсон: Идём!", "Люсия: Быстрее."}},
        {"Привет. Джейсон: Хай", {"Привет.", "Джейсон: Хай"}},
        {"«Стой!» Охранник клуба: Назад", {"«Стой!»", "Охранник клуба: Назад"}},
        {"Просто одна строка. И ещё одна.", {"Просто одна строка. И ещё одна."}},
        {"  Одна строка  ", {"Одна строка"}},
        {" a ", {" a "}},  // every piece shorter than two characters: the text itself, untrimmed
    };
    for (const auto& c : cases) EXPECT_EQ(SpeakerParser::lines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(SpeakerParser, SpokenTextDropsDirectionsTagsAndLabels)
{
    // A short leftover before a closing bracket goes, as in "Джейсон] Привет", but a long one is
    // kept as text. Words before a colon go only if they make a label, so "Он сказал" and "Итак"
    // stay. Removing directions leaves double spaces, which must end up as single ones.
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        {"Джейсон] Привет", "Привет"},
        {"[смеётся] Ну да (шёпотом) конечно *вздох*", "Ну да конечно"},
        {"Охранник: Стоять!", "Стоять!"},
        {"Он сказал: стой", "Он сказал: стой"},
        {"Итак: начнём", "Итак: начнём"},
        {"— Привет —", "Привет"},
        {"Это очень длинный кусок текста перед] скобкой", "Это очень длинный кусок текста перед] скобкой"},
        {"Старый рыбак:   Клюёт,   клюёт!", "Клюёт, клюёт!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeakerParser::spokenText(QString::fromUtf8(c.text)), QString::fromUtf8(c.spoken)) << c.text;
}

TEST(SpeakerParser, TellsRolesFromNames)
{
    // A role may carry an Arabic or Roman number, an adjective before it or further words after
    // it.
    for (const char* role : {"Охранник", "Охранник клуба", "Солдат 2", "Голос по рации", "Коп", "Таксист",
                             "Солдат Ⅳ", "Член банды", "Пьяный Охранник"})
        EXPECT_TRUE(SpeakerParser::isRole(QString::fromUtf8(role))) << role;
    // A surname after the role word makes the label a name. "Копов" begins with the role "Коп"
    // from the list above, so matching by the start of a word would be wrong.
    for (const char* name : {"Офицер Джонсон", "Агент Смит", "Джейсон", "Петров", "Копов", "Агентов", "Лестер"})
        EXPECT_FALSE(SpeakerParser::isRole(QString::fromUtf8(name))) << name;
}

TEST(SpeakerParser, TellsGroups)
{
    // Plurals and collective nouns count in Russian and Ukrainian, also with an adjective before
    // them or a name after them.
    for (const char* group : {"Полиция", "Охранники", "Бандиты", "Поліція", "Злые люди", "Банда Ламара"})
        EXPECT_TRUE(SpeakerParser::isGroupRole(QString::fromUtf8(group))) << group;
    // The singular "Охранник" is no group although its plural is, and an empty label must be
    // accepted as input.
    for (const char* one : {"Охранник", "Джейсон", ""}) EXPECT_FALSE(SpeakerParser::isGroupRole(QString::fromUtf8(one))) << one;
}

TEST(SpeakerParser, TellsDescriptiveLabels)
{
    // The noun alone is not enough: "Таинственный голос" describes someone, while "Голос" and
    // "Голос 2" do not.
    for (const char* label : {"Таинственный голос", "Незнакомец в плаще"})
        EXPECT_TRUE(SpeakerParser::isDescriptiveLabel(QString::fromUtf8(label))) << label;
    // Nor does any adjective do, as "Мужской голос" and "Пьяный охранник" show, and the four words
    // of the last label are refused although they end in the same noun.
    for (const char* label : {"Голос", "Голос 2", "Мужской голос", "Пьяный охранник", "Странная женщина",
                              "Голоса банды", "Голос по рации", "Очень странный тихий голос"})
        EXPECT_FALSE(SpeakerParser::isDescriptiveLabel(QString::fromUtf8(label))) << label;
}

TEST(SpeakerParser, GenderOfRoleLabels)
{
    // The person meant decides, not one merely mentioned: "Жена охранника" is female although
    // "Охранник" is male. A feminine ending does not settle it, since "Продавщица" and "Уборщица"
    // stay Unknown while "Официантка" is Female. Labels that give no answer, the empty one
    // included, are Unknown rather than a default gender.
    const struct {
        const char* label;
        Gender gender;
    } cases[] = {
        {"Старуха", Gender::Female},  {"Медсестра", Gender::Female},   {"Пьяная женщина", Gender::Female},
        {"Охранник", Gender::Male},   {"Полицейский", Gender::Male},   {"Водитель", Gender::Male},
        {"Бармен", Gender::Unknown},  {"Голос", Gender::Unknown},      {"Продавщица", Gender::Unknown},
        {"Уборщица", Gender::Unknown}, {"", Gender::Unknown},          {"Официантка", Gender::Female},
        {"Сын фермера", Gender::Male}, {"Жена охранника", Gender::Female},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeakerParser::roleGender(QString::fromUtf8(c.label)), c.gender) << c.label;
}

TEST(SpeakerParser, AliasesAndStageDirectionAreShared)
{
    // An assertion and not an expectation, because first() below must not be called on an empty
    // list.
    ASSERT_EQ(SpeakerParser::aliases().size(), 7);
    // The order of the table is checked too: its first key is in lower case, its value in the
    // spelling to show.
    EXPECT_EQ(SpeakerParser::aliases().first(), (QPair<QString, QString>{"лусия", "Люсия"}));
    // Only the marked parts are removed, brackets and asterisks included. The spaces on both sides
    // stay, two after "a" and two after "c", so tidying them is left to the caller.
    EXPECT_EQ(SpeakerParser::stageDirection().replaceAll(QStringLiteral("a [b] c (d) *e*"), QStringLiteral("")),
              QStringLiteral("a  c  "));
}

}  // namespace
}  // namespace tolveramin
