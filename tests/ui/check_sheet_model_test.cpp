/*
 * Checks how a list of check results becomes what the sheet shows: a summary line, a starting
 * notice and a mark for each state. The functions are called on the class itself, so no model
 * object or window is needed.
 */
#include "ui/main/check_sheet_model.h"

#include <QColor>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Rows differ in state alone; title and detail are the same in each.
QVariantList results(std::initializer_list<const char*> states)
{
    QVariantList out;
    for (const char* s : states)
        out << QVariantMap{{u"title"_s, u"Проверка"_s}, {u"state"_s, QString::fromLatin1(s)}, {u"detail"_s, QString()}};
    return out;
}

TEST(CheckSheetModel, TheSummaryCountsOnlyFaultsAndShowsOnlyAfterARun)
{
    struct Case {
        QVariantList rows;
        bool checking, shown;
        QString text;
        QColor colour;
    };
    const QColor red(229, 72, 77), green(47, 181, 127);
    // Two fails beside a warning count as 2, while warnings alone still give the green text. An
    // empty list or a run in progress hides the summary.
    const Case cases[] = {
        {results({"ok", "fail", "warn", "fail"}), false, true, u"Есть что исправить: 2"_s, red},
        {results({"warn", "warn", "info"}), false, true, u"Всё в порядке — можно нажимать «Начать»."_s, green},
        {results({}), false, false, {}, {}},
        {results({"fail"}), true, false, {}, {}},
    };
    for (const Case& c : cases) {
        const QVariantMap s = CheckSheetModel::summary(c.rows, c.checking);
        EXPECT_EQ(s.value(u"shown"_s).toBool(), c.shown) << c.text.toStdString();
        // The text and colour of a hidden summary are left open.
        if (!c.shown) continue;
        EXPECT_EQ(s.value(u"text"_s).toString(), c.text);
        EXPECT_EQ(s.value(u"color"_s).value<QColor>(), c.colour);
    }
    // The notice needs both a running check and no result yet.
    EXPECT_TRUE(CheckSheetModel::startingShown({}, true));
    EXPECT_FALSE(CheckSheetModel::startingShown(results({"ok"}), true));
    EXPECT_FALSE(CheckSheetModel::startingShown({}, false));
}

TEST(CheckSheetModel, EachStateHasItsMark)
{
    EXPECT_EQ(CheckSheetModel::mark(u"ok"_s).value(u"symbol"_s), u"checkmark.circle.fill"_s);
    EXPECT_EQ(CheckSheetModel::mark(u"warn"_s).value(u"color"_s).value<QColor>(), QColor(229, 160, 0));
    EXPECT_EQ(CheckSheetModel::mark(u"fail"_s).value(u"symbol"_s), u"xmark.octagon.fill"_s);
    EXPECT_EQ(CheckSheetModel::mark(u"info"_s).value(u"symbol"_s), u"info.circle.fill"_s);
}

}  // namespace
}  // namespace tolveramin
