#include "reader/subtitle_filters.h"

#include "fakes/fake_speaker_labels.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

struct InterfaceCase {
    const char* text;
    bool english;
    bool isInterface;
};

TEST(SubtitleFilters, InterfaceTextIsToldFromDialogue)
{
    const InterfaceCase cases[] = {
        {"Лара: Назад!", false, false},               // a speaker label is dialogue
        {"ЛАРА: ЗАГРУЗКА", false, false},
        {"ЗАГРУЗКА...", false, true},                 // key «загрузка» is a known message
        {"Подключение…", false, true},
        {"  Гра збережена.  ", false, true},
        {"Пауза", true, true},
        {"НАЖМИТЕ ЛЮБУЮ КЛАВИШУ", false, true},       // capitals, no punctuation
        {"ВЫХОД", false, true},
        {"СТОЙ!", false, false},                      // a shouted sentence
        {"ДА", false, false},                         // fewer than 4 letters
        {"Подожди здесь ОТКРЫТЬ КАРТУ", false, true}, // a trailing run of capital words
        {"Подожди здесь.", false, false},
        {"Мы пришли в ЦРУ", false, false},            // one capital word is no button hint
        {"Press any key", false, true},               // not Cyrillic, English not expected
        {"Press any key", true, false},               // English dialogue
        {"Continue", true, true},                     // one English word is a label
        {"NEW GAME", true, true},                     // English capitals
        {"Où est la gare?", true, false},             // 10 of 11 letters ASCII: English
        {"Zażółć gęślą jaźń", true, true},            // Latin but not English
        {"12:30", false, true},                       // no letters
        {"", false, true},
        {"Ок, иду", false, false},                    // Cyrillic dialogue
    };
    const FakeSpeakerLabels labels;
    for (const InterfaceCase& c : cases)
        EXPECT_EQ(SubtitleFilters::isInterfaceText(QString::fromUtf8(c.text), c.english, labels),
                  c.isInterface)
            << c.text << " english=" << c.english;
}

TEST(SubtitleFilters, EnglishTextNeedsFourFifthsAsciiLetters)
{
    const std::pair<const char*, bool> cases[] = {
        {"Café au lait", true},   // 9 of 10 letters ASCII
        {"Привет", false},
        {"A", false},             // one letter
        {"OK 123", true},
        {"Ok, Саша", false},      // 2 of 6
        {"Déjà élu", false},      // 4 of 7
    };
    for (const auto& [text, english] : cases)
        EXPECT_EQ(SubtitleFilters::isEnglishText(QString::fromUtf8(text)), english) << text;
}

TEST(SubtitleFilters, QuickTrimDropsFillersAndStutters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Короче, я пошёл", "Я пошёл"},
        {"Я, ну, не знаю. Ну, пойдём", "Я не знаю. Пойдём"},
        {"Нет, нет, нет, нет!", "Нет, нет!"},
        {"Нет, нет!", "Нет, нет!"},                      // twice is kept
        {"э...", "э..."},                                // nothing would be left
        {"Хм, это важно", "Это важно"},
        {"Эм… Да, слушай, это важно", "Да это важно"},
        {"Он, как бы, не придёт.  Типа, завтра", "Он не придёт. Завтра"},
        {"Так, знаешь, ідемо ідемо ідемо", "Так ідемо ідемо"},
        {"ну что ты", "Ну что ты"},                      // no comma: a word, not a filler
        {"Нужно идти", "Нужно идти"},                    // "ну" inside a word stays
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SubtitleFilters::quickTrim(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(SubtitleFilters, NameSampleInEveryDubbingLanguage)
{
    const std::pair<DubLanguage, const char*> cases[] = {
        {DubLanguage::Russian, "Меня зовут Лара. Так я буду звучать в игре."},
        {DubLanguage::Ukrainian, "Мене звати Лара. Так я звучатиму в грі."},
        {DubLanguage::Spanish, "Me llamo Лара. Así sonaré en el juego."},
        {DubLanguage::Portuguese, "Meu nome é Лара. É assim que vou soar no jogo."},
    };
    for (const auto& [language, sample] : cases)
        EXPECT_EQ(SubtitleFilters::nameSample(QStringLiteral("Лара"), language),
                  QString::fromUtf8(sample));
}

}  // namespace
}  // namespace tolveramin
