/*
 * Checks the rate panel's read-out as a function of the speed-up alone, then a live panel over
 * temporary settings in both directions: a value given to the panel reaches the settings, and one
 * given to the settings reaches the panel.
 */
#include "ui/sound/rate_panel_model.h"

#include "fakes/temporary_voice_settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

TEST(RatePanelModel, TheReadoutRoundsThePercentageAndCapsTheTempoAtThreeTimes)
{
    // The rows fit a tempo of 1 + 2 × speedUp held between 1 and 3: 0.125 gives 1.25, shown as
    // ×1.3, and -0.2 would give 0.6 but shows ×1.0. The percentage is not held, so 1.5 still reads
    // 150 %.
    const struct {
        double speedUp;
        const char* readout;
    } cases[] = {
        {0, "0 % · ×1.0"},
        {0.1, "10 % · ×1.2"},
        {0.5, "50 % · ×2.0"},
        {1, "100 % · ×3.0"},
        // Halves away from zero.
        {0.125, "13 % · ×1.3"},
        {0.005, "1 % · ×1.0"},
        // Stored values the slider cannot reach.
        {1.5, "150 % · ×3.0"},
        {-0.2, "-20 % · ×1.0"},
        {-0.005, "-1 % · ×1.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(RatePanelModel::readout(c.speedUp), QString::fromUtf8(c.readout)) << c.speedUp;
}

TEST(RatePanelModel, TheSliderAndTheSwitchWriteTheSettingsAndFollowThem)
{
    TemporaryVoiceSettings temp;
    RatePanelModel panel(temp.settings);
    EXPECT_EQ(panel.readout(), u"10 % · ×1.2"_s);  // the default speed-up
    QSignalSpy speed(&panel, &RatePanelModel::speedUpChanged);
    QSignalSpy fit(&panel, &RatePanelModel::dubFitChanged);
    panel.setSpeedUp(0.35);
    EXPECT_DOUBLE_EQ(temp.settings.speedUp(), 0.35);
    EXPECT_EQ(panel.readout(), u"35 % · ×1.7"_s);
    // Not a number: nothing is written.
    panel.setSpeedUp(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(temp.settings.speedUp(), 0.35);
    temp.settings.setSpeedUp(0.5);
    EXPECT_EQ(panel.readout(), u"50 % · ×2.0"_s);
    // One signal for 0.35 and one for 0.5; the NaN adds none.
    EXPECT_EQ(speed.count(), 2);

    EXPECT_TRUE(panel.dubFit());
    panel.setDubFit(false);
    EXPECT_FALSE(temp.settings.dubFit());
    EXPECT_EQ(fit.count(), 1);
}

}  // namespace
}  // namespace tolveramin
