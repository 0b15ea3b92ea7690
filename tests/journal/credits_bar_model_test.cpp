// The rules of a credits bar: its colour, percentage and fill from the fraction left.
#include "ui/journal/credits_bar_model.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(CreditsBarModel, ColourPercentAndFillFollowTheFractionLeft)
{
    struct Case {
        double left;
        QColor color;
        const char* percent;
        double fill;  // of 200 points
    };
    const std::vector<Case> cases{
        {0.51, CreditsBarModel::green(), "осталось 51%", 102},
        {0.5, CreditsBarModel::amber(), "осталось 50%", 100},
        {0.2, CreditsBarModel::red(), "осталось 20%", 40},
        {0.125, CreditsBarModel::red(), "осталось 13%", 25},   // halves go up
        {0, CreditsBarModel::red(), "осталось 0%", 4},         // never narrower than 4 points
        {0.01, CreditsBarModel::red(), "осталось 1%", 4},
        {1.2, CreditsBarModel::green(), "осталось 120%", 240},  // not cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        CreditsBarModel bar;
        bar.setAvailable(200);
        bar.setLeft(c.left);
        EXPECT_EQ(bar.color(), c.color);
        EXPECT_EQ(bar.percentText(), u(c.percent));
        EXPECT_DOUBLE_EQ(bar.fillWidth(), c.fill);
    }
    EXPECT_EQ(CreditsBarModel::green(), QColor(90, 240, 176));
}

}  // namespace
}  // namespace tolveramin
