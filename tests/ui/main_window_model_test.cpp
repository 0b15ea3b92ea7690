/*
 * Checks how the main window divides its width, which tab it shows and which side panels go with
 * it. The first three tests call static functions with plain values, so tables of cases cover
 * them. The rest run a model over a settings file in a temporary folder and watch both its signals
 * and what it writes. The stored tab and the shown tab are separate things: the shown one is
 * derived from the stored one and the mode.
 */
#include "ui/main/main_window_model.h"

#include "core/user_defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

TEST(MainWindowModel, ColumnsKeepTheStageAtSixteenByNineAndTheSideAtLeast300)
{
    struct Case {
        double w, h;
        double stageW, stageH, side;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the rows that fit, stage and side add up to the window's width less 16, and the stage's
    // height is 9/16 of its width: for 900 wide, 584 + 300 = 884 and 584 × 9 / 16 = 328.5. At 700
    // wide a third would be only 233, so the side is held at 300. A window too small or not a
    // number gives 1 for each size.
    const Case cases[] = {
        {1280, 700, 913.78, 514, 350.22},    // the stage is bounded by the height left for the transcript
        {1600, 700, 1050.67, 591, 533.33},   // a third for the side, the stage takes the rest
        {900, 500, 584, 328.5, 300},
        {700, 320, 384, 216, 300},           // the stage's height floor of 180 holds
        {400, 800, 1, 1, 1},                 // exactly 400 wide is too small
        {900, 300, 1, 1, 1},                 // exactly 300 high is too small
        {nan, 700, 1, 1, 1},
        {1280, nan, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const MainWindowModel::Columns got = MainWindowModel::columns(c.w, c.h);
        // The table is rounded to two decimals (514 × 16 / 9 = 913.777…), hence the tolerance.
        EXPECT_NEAR(got.stage.width(), c.stageW, 0.01) << c.w << "×" << c.h;
        EXPECT_NEAR(got.stage.height(), c.stageH, 0.01) << c.w << "×" << c.h;
        EXPECT_NEAR(got.side, c.side, 0.01) << c.w << "×" << c.h;
    }
}

TEST(MainWindowModel, AStoredTabOutsideTheModeShowsAsTheModesFirstTab)
{
    struct Case {
        QString stored, mode, shown;
    };
    // Each mode's first tab bears the mode's own name, so that name is the fallback. The sound tab
    // belongs to both modes and is kept in both, while the file tab is kept only in video mode.
    const Case cases[] = {
        {u"file"_s, u"game"_s, u"game"_s},          {u"file"_s, u"video"_s, u"file"_s},
        {u"sound"_s, u"game"_s, u"sound"_s},        {u"sound"_s, u"video"_s, u"sound"_s},
        {u"characters"_s, u"video"_s, u"video"_s},  {u"voices"_s, u"game"_s, u"game"_s},
        {u"session"_s, u"video"_s, u"video"_s},     {u"nonsense"_s, u"game"_s, u"game"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowModel::shownTab(c.stored, c.mode), c.shown) << c.stored.toStdString() << " in "
                                                                        << c.mode.toStdString();
}

TEST(MainWindowModel, SidePanelsFollowTabModeMethodAndTheExpertView)
{
    using P = MainWindowModel::Panel;
    struct Case {
        QString tab, mode, method;
        bool expert;
        QList<P> panels;
    };
    // The lists are compared whole, so the order of the panels counts as well as their presence.
    // The expert view puts the game profile ahead of the game tab's panels but the voice studio
    // after those of the characters tab.
    const Case cases[] = {
        {u"game"_s, u"game"_s, u"speech"_s, false, {P{u"dubLanguage"_s, true}, P{u"source"_s, false}}},
        {u"game"_s, u"game"_s, u"speech"_s, true,
         {P{u"gameProfile"_s, false}, P{u"dubLanguage"_s, true}, P{u"source"_s, false}}},
        // The speech method reads no on-screen text: no zone card.
        {u"video"_s, u"video"_s, u"speech"_s, false,
         {P{u"videoPanel"_s, true}, P{u"credits"_s, true}, P{u"session"_s, true}, P{u"voicesAll"_s, false}}},
        {u"video"_s, u"video"_s, u"subtitles"_s, false,
         {P{u"videoPanel"_s, true}, P{u"zone"_s, true}, P{u"credits"_s, true}, P{u"session"_s, true}, P{u"voicesAll"_s, false}}},
        {u"file"_s, u"video"_s, u"speech"_s, true, {P{u"fileDub"_s, false}}},
        {u"characters"_s, u"game"_s, u"speech"_s, false,
         {P{u"credits"_s, true}, P{u"session"_s, true}, P{u"voices"_s, true}, P{u"characters"_s, false}}},
        {u"characters"_s, u"game"_s, u"speech"_s, true,
         {P{u"credits"_s, true}, P{u"session"_s, true}, P{u"voices"_s, true}, P{u"characters"_s, false}, P{u"voiceStudio"_s, true}}},
        {u"sound"_s, u"game"_s, u"speech"_s, false,
         {P{u"voiceFilter"_s, true}, P{u"rate"_s, true}, P{u"translator"_s, true}}},
        {u"sound"_s, u"video"_s, u"speech"_s, true,
         {P{u"gameAudio"_s, true}, P{u"voiceFilter"_s, true}, P{u"rate"_s, true}, P{u"translator"_s, true},
          P{u"pronunciation"_s, true},
          P{u"detection"_s, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowModel::sidePanels(c.tab, c.mode, c.method, c.expert), c.panels)
            << c.tab.toStdString() << " " << c.mode.toStdString() << " " << c.method.toStdString() << " "
            << c.expert;
}

// The folder is declared before the store because the store's path is taken from it. Each test
// gets a new folder, so it starts with nothing stored.
class MainWindowModelStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"defaults.json"_s)};
};

TEST_F(MainWindowModelStore, ModeChangesTheShownTabWithoutRewritingTheStoredOne)
{
    MainWindowModel model(m_defaults);
    EXPECT_EQ(model.tab(), u"game"_s);
    EXPECT_EQ(model.method(), u"speech"_s);  // nothing stored: the speech method
    model.setTab(u"file"_s);
    // The choice is stored at once, even though game mode cannot show that tab.
    EXPECT_EQ(m_defaults.stringValue(u"sideTab"_s), u"file"_s);
    EXPECT_EQ(model.shownTab(), u"game"_s);

    // The spies come after setTab, so they count only what the mode switch causes.
    QSignalSpy shown(&model, &MainWindowModel::shownTabChanged);
    QSignalSpy panels(&model, &MainWindowModel::panelsChanged);
    model.setMode(u"video"_s);
    EXPECT_EQ(m_defaults.stringValue(u"appMode"_s), u"video"_s);
    EXPECT_EQ(model.shownTab(), u"file"_s);
    // The shown tab goes from game to file, which is one change although setTab was not called
    // again.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(panels.count(), 1);
    EXPECT_EQ(model.tab(), u"file"_s);

    // Another part of the program switching the method shows at once.
    m_defaults.setString(u"videoMethod"_s, u"subtitles"_s);
    model.setTab(u"video"_s);
    const QVariantList ids = model.panels();
    // Five panels mean the subtitles method was picked up from the store: with speech the video
    // tab has four, without the zone card.
    ASSERT_EQ(ids.size(), 5);
    EXPECT_EQ(ids.at(1).toMap().value(u"id"_s), u"zone"_s);
}

TEST_F(MainWindowModelStore, TheExpertSwitchAddsItsPanelsAtOnceAndSignalsOnlyRealChanges)
{
    MainWindowModel model(m_defaults);
    QSignalSpy expert(&model, &MainWindowModel::expertChanged);
    QSignalSpy panels(&model, &MainWindowModel::panelsChanged);
    model.toggleExpert();
    // The value is optional, so a key that was never written reads as false and fails the check.
    EXPECT_TRUE(m_defaults.boolValue(u"expertUI"_s).value_or(false));
    EXPECT_EQ(model.panels().first().toMap().value(u"id"_s), u"gameProfile"_s);
    // The switch is already on, so this call must add nothing to either count.
    model.setExpert(true);
    EXPECT_EQ(expert.count(), 1);
    EXPECT_EQ(panels.count(), 1);
    // A tab the type does not know is not stored.
    model.setTab(u"nonsense"_s);
    // Nothing else in this test sets a tab, so the key must be absent altogether: the default game
    // tab is not written to the store either.
    EXPECT_FALSE(m_defaults.contains(u"sideTab"_s));
}

}  // namespace
}  // namespace tolveramin
