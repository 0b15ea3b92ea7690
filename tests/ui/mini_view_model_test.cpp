/*
 * Checks how MiniViewModel turns plain facts about the reader into a title, a state line, an
 * avatar, colours and a list of buttons. The functions under test are static, so no model object,
 * window or event loop is needed. Inputs and their expected results mostly sit in tables, and
 * single calls cover the fallbacks.
 */
#include "ui/main/mini_view_model.h"

#include <QColor>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

TEST(MiniViewModel, TitleAndStateLine)
{
    struct Case {
        bool running;
        QVariant speaker;
        QString gender;
        bool speaking;
        QString title;
    };
    // Stopped wins over the rest: row one has a speaker who is speaking, yet expects the
    // application's name. With no speaker, "not speaking" gives the waiting text, and otherwise
    // the gender picks the text.
    const Case cases[] = {
        {false, u"Тревор"_s, u"male"_s, true, u"TOLVERAMIN"_s},
        {true, u"Тревор"_s, u"male"_s, true, u"Тревор ♂"_s},
        {true, u"Люсия"_s, u"female"_s, false, u"Люсия ♀"_s},
        {true, u"Кто-то"_s, u"unknown"_s, false, u"Кто-то ?"_s},
        {true, QVariant(), u"male"_s, false, u"Жду реплику"_s},
        {true, QVariant(), u"unknown"_s, true, u"Не определён голос"_s},
        {true, QVariant(), u"female"_s, true, u"Женский голос"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiniViewModel::title(c.running, c.speaker, c.gender, c.speaking), c.title) << c.title.toStdString();

    // The index is the phase number passed to stateText(), so reordering these texts breaks the
    // mapping. A stopped reader shows the first text for all five phases.
    const QString states[] = {u"Пауза"_s, u"Слушаю субтитры"_s, u"Реплика распознана"_s, u"Перевожу"_s, u"Озвучиваю"_s};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(MiniViewModel::stateText(true, p), states[p]);
        EXPECT_EQ(MiniViewModel::stateText(false, p), u"Пауза"_s);
    }
}

TEST(MiniViewModel, AvatarTintAndButtons)
{
    EXPECT_EQ(MiniViewModel::avatar(false, u"Anna"_s).value(u"style"_s), u"dusk"_s);
    EXPECT_EQ(MiniViewModel::avatar(true, QVariant()).value(u"style"_s), u"flare"_s);
    const QVariantMap anna = MiniViewModel::avatar(true, u"Anna"_s);
    EXPECT_EQ(anna.value(u"style"_s), u"lime"_s);
    EXPECT_EQ(anna.value(u"letter"_s), u"A"_s);
    // A null QVariant stands for "no colour of its own" and yields the second argument: 0x5AF0B0
    // is 90, 240, 176. A set colour wins over that fallback.
    EXPECT_EQ(MiniViewModel::tint(QVariant(), 0x5AF0B0), QColor(90, 240, 176));
    EXPECT_EQ(MiniViewModel::tint(0xFFB38Au, 0x8A6AF8), QColor(255, 179, 138));
    EXPECT_DOUBLE_EQ(MiniViewModel::backgroundOpacity(true), 0.22);
    EXPECT_DOUBLE_EQ(MiniViewModel::backgroundOpacity(false), 0.10);

    struct Case {
        bool running, speaking, historyEmpty;
        QString toggleIcon, toggleHelp;
        bool skip, replay;
    };
    const Case cases[] = {
        {false, false, true, u"play.fill"_s, u"Начать"_s, false, false},
        {true, true, false, u"pause.fill"_s, u"Остановить"_s, true, true},
        {true, false, false, u"pause.fill"_s, u"Остановить"_s, false, true},
    };
    for (const Case& c : cases) {
        // The last two flags stay true here, so skip and replay vary with the row alone. The call
        // after the loop turns them off.
        const QVariantList b = MiniViewModel::buttons(c.running, c.speaking, c.historyEmpty, true, true);
        ASSERT_EQ(b.size(), 4);
        EXPECT_EQ(b[0].toMap().value(u"icon"_s), c.toggleIcon);
        EXPECT_EQ(b[0].toMap().value(u"help"_s), c.toggleHelp);
        EXPECT_TRUE(b[0].toMap().value(u"primary"_s).toBool());
        EXPECT_EQ(b[1].toMap().value(u"enabled"_s).toBool(), c.skip);
        EXPECT_EQ(b[2].toMap().value(u"enabled"_s).toBool(), c.replay);
        EXPECT_TRUE(b[3].toMap().value(u"enabled"_s).toBool());
        EXPECT_EQ(b[3].toMap().value(u"help"_s), u"Развернуть окно"_s);
    }
    // An action the reader does not offer yet stays disabled.
    const QVariantList b = MiniViewModel::buttons(true, true, false, false, false);
    EXPECT_FALSE(b[1].toMap().value(u"enabled"_s).toBool());
    EXPECT_FALSE(b[2].toMap().value(u"enabled"_s).toBool());
}

}  // namespace
}  // namespace tolveramin
