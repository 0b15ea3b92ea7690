/*
 * Feeds drags, pinches, scrolls, positions and hovers to the zone editor's model and checks the
 * zone, the handle and the look that come out. The gestures work in picture points, the zone in
 * fractions of the picture. The editor writes each result to the settings given to it in SetUp,
 * and the tests read the zone back from there. A drag or pinch counts from the zone at its first
 * call until endDrag or endPinch; a scroll builds on the stored zone each time.
 */
#include "ui/main/zone_editor_model.h"

#include "fakes/temporary_voice_settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Zone = ZoneEditorModel::Zone;

// The real settings object over a temporary store: its own rule keeps the bottom 0.05 under
// the top, and the editor's writes meet it as they do in the program.
class ZoneEditorModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_store.dir.isValid());
        m_editor.setSettings(m_settings);
    }
    void setZone(double top, double bottom, double width, double center)
    {
        // Opening the bottom to 1 first gives the wanted top room: coming from a zone of 0.1 to
        // 0.3, a top of 0.7 would otherwise meet the rule against the old bottom.
        m_settings->setSubtitleBottom(1);
        m_settings->setSubtitleTop(top);
        m_settings->setSubtitleBottom(bottom);
        m_settings->setSubtitleWidth(width);
        m_settings->setSubtitleCenter(center);
    }
    // One whole drag on a 1000 × 500 picture, in fractions.
    void drag(const QString& handle, double dx, double dy)
    {
        // The call at 0, 0 starts the drag without moving anything; the next carries the whole
        // distance in picture points, so a dx of 0.1 becomes 100 of 1000.
        m_editor.drag(handle, 0, 0, 1000, 500);
        m_editor.drag(handle, dx * 1000, dy * 500, 1000, 500);
        m_editor.endDrag();
    }
    Zone zone() const { return ZoneEditorModel::current(*m_settings); }

    TemporaryVoiceSettings m_store;
    VoiceSettings* m_settings = &m_store.settings;
    ZoneEditorModel m_editor;
};

void expectZone(const Zone& got, const Zone& want, const std::string& what)
{
    EXPECT_NEAR(got.top, want.top, 1e-9) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1e-9) << what;
    EXPECT_NEAR(got.minX, want.minX, 1e-9) << what;
    EXPECT_NEAR(got.maxX, want.maxX, 1e-9) << what;
}

TEST_F(ZoneEditorModelTest, DragsOfEachGripEndWhereTheClampAndTheSettingsRuleLeaveThem)
{
    struct Case {
        std::string what;
        QString handle;
        double dx, dy;
        Zone after;
    };
    // The default zone: top 0.7, bottom 0.96, 0.7 wide about the middle (0.15 … 0.85).
    const std::vector<Case> cases = {
        {"body towards the bottom right stops flush", u"body"_s, 0.5, 0.5, {0.74, 1.0, 0.3, 1.0}},
        {"body moves freely", u"body"_s, -0.1, -0.2, {0.5, 0.76, 0.05, 0.75}},
        // 0.04 proposed under the unchanged top, then the settings raise the top to 0.05.
        {"bottom up past the top", u"bottom"_s, 0, -0.5, {0.69, 0.74, 0.15, 0.85}},
        {"top down past the bottom keeps the bottom", u"top"_s, 0, 0.5, {0.91, 0.96, 0.15, 0.85}},
        {"top above the picture stops at 0", u"top"_s, 0, -0.9, {0.0, 0.96, 0.15, 0.85}},
        {"bottom below the picture stops at 1", u"bottom"_s, 0, 0.3, {0.7, 1.0, 0.15, 0.85}},
        {"right edge too far left keeps the left edge", u"right"_s, -0.6, 0, {0.7, 0.96, 0.15, 0.35}},
        {"left edge too far right keeps the right edge", u"left"_s, 0.6, 0, {0.7, 0.96, 0.65, 0.85}},
        {"corner moves two edges", u"topLeft"_s, -0.05, -0.1, {0.6, 0.96, 0.1, 0.85}},
        {"bottom-right corner", u"bottomRight"_s, 0.1, 0.02, {0.7, 0.98, 0.15, 0.95}},
    };
    for (const Case& c : cases) {
        // Each case starts from the default zone again, because the drag before it has been
        // stored. As an example, the right edge at 0.85 moved by -0.6 would land on 0.25, but the
        // minimum width of 0.2 from the left edge at 0.15 holds it at 0.35.
        setZone(0.7, 0.96, 0.7, 0.5);
        drag(c.handle, c.dx, c.dy);
        expectZone(zone(), c.after, c.what);
    }
}

TEST_F(ZoneEditorModelTest, ABodyDragKeepsTheWidthSettingAndDrawsFromTheDragsStart)
{
    setZone(0.7, 0.96, 0.15, 0.5);  // narrower than the editor's minimum of 0.2
    // Watched only after setZone, so the width set there is not counted. A body drag that wrote
    // its width back through the editor's minimum would turn 0.15 into 0.2 and signal here.
    QSignalSpy width(m_settings, &VoiceSettings::subtitleWidthChanged);
    m_editor.drag(u"body"_s, 0, 0, 1000, 500);
    m_editor.drag(u"body"_s, 100, 0, 1000, 500);
    m_editor.drag(u"body"_s, 200, 0, 1000, 500);  // the whole distance from the start, not a step
    m_editor.endDrag();
    EXPECT_EQ(width.count(), 0);
    EXPECT_DOUBLE_EQ(m_settings->subtitleWidth(), 0.15);
    EXPECT_NEAR(m_settings->subtitleCenter(), 0.7, 1e-9);
}

TEST_F(ZoneEditorModelTest, PinchScalesAboutTheCentreAndAZoneWiderThanThePictureBecomesFullWidth)
{
    setZone(0.4, 0.5, 0.4, 0.5);
    // Height 0.1 about 0.45 and width 0.4 about 0.5 end doubled, as 0.35 to 0.55 and 0.1 to 0.9;
    // multiplying the two calls would have tripled them.
    m_editor.pinch(1.5);
    m_editor.pinch(2);  // relative to the pinch's start
    m_editor.endPinch();
    expectZone(zone(), {0.35, 0.55, 0.1, 0.9}, "pinch 2");
    EXPECT_EQ(m_editor.active(), QString());  // a pinch changes none of the looks

    // endPinch made the doubled zone the new start: height 0.2 becomes 0.6, while a width of 2.4
    // is cut to the whole picture.
    m_editor.pinch(3);
    m_editor.endPinch();
    expectZone(zone(), {0.15, 0.75, 0.0, 1.0}, "pinch 3 of the doubled zone");
}

TEST_F(ZoneEditorModelTest, ScrollMovesTheStoredZoneAndAWheelLineGoesEightTimesAsFar)
{
    // A wheel line of 120 counts as 8 points and goes against the wheel's sign. A pixel delta wins
    // over it when there is one, hence -1 and not -8; true as the last argument keeps the sign.
    EXPECT_EQ(ZoneEditorModel::scrollStep({0, 0}, {0, 120}, false), QPointF(0, -8));
    EXPECT_EQ(ZoneEditorModel::scrollStep({0, 1}, {0, 120}, false), QPointF(0, -1));
    EXPECT_EQ(ZoneEditorModel::scrollStep({0, 0}, {120, 120}, true), QPointF(8, 8));

    setZone(0.5, 0.6, 0.4, 0.5);
    m_editor.scroll({0, 0}, {0, -120}, false, 1000, 400);  // one line down: 8 points of 400
    m_editor.scroll({0, 0}, {0, -120}, false, 1000, 400);
    expectZone(zone(), {0.54, 0.64, 0.3, 0.7}, "two lines down");
    m_editor.scroll({0, 0}, {0, -12000}, false, 1000, 400);
    expectZone(zone(), {0.9, 1.0, 0.3, 0.7}, "flush with the bottom");
}

TEST_F(ZoneEditorModelTest, WithoutAPictureNothingMoves)
{
    m_editor.drag(u"top"_s, 0, 0, 0, 0);
    m_editor.drag(u"top"_s, 0, -100, 0, 0);
    m_editor.endDrag();
    // One side of 0 is enough to stop a scroll, even a vertical one with a height of 500.
    m_editor.scroll({0, 0}, {0, 120}, false, 0, 500);
    expectZone(zone(), {0.7, 0.96, 0.15, 0.85}, "unchanged");
}

TEST(ZoneEditorHit, APressTakesTheGripUnderItBeforeTheBody)
{
    // The cases bracket the reach of the top grip around (400, 300): 11 above and 10 below still
    // take it, 12 either way does not; 21 to the side takes it, 23 falls to the body.
    const QRectF zone(100, 300, 600, 100);  // middle x 400, middle y 350
    struct Case {
        QPointF at;
        QString handle;  // "" for nothing
    };
    const Case cases[] = {
        {{400, 300}, u"top"_s},        {{400, 310}, u"top"_s},      {{421, 289}, u"top"_s},
        {{400, 312}, u"body"_s},       {{423, 300}, u"body"_s},     {{400, 395}, u"bottom"_s},
        {{100, 350}, u"left"_s},       {{110, 371}, u"left"_s},     {{700, 340}, u"right"_s},
        {{105, 305}, u"topLeft"_s},    {{690, 311}, u"topRight"_s}, {{95, 410}, u"bottomLeft"_s},
        {{711, 411}, u"bottomRight"_s}, {{250, 380}, u"body"_s},    {{400, 288}, u""_s},
        {{50, 350}, u""_s},
    };
    ZoneEditorModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x());
        SCOPED_TRACE(c.at.y());
        EXPECT_EQ(model.handleAt(c.at, zone, u""_s), c.handle);
    }
    EXPECT_EQ(model.handleAt({400, 300}, QRectF(), u"top"_s), u"top"_s) << "no zone: the handler's own handle";
}

TEST_F(ZoneEditorModelTest, TheLookFollowsTheGripAndTheHover)
{
    EXPECT_DOUBLE_EQ(m_editor.dimOpacity(), 0.38);
    EXPECT_DOUBLE_EQ(m_editor.borderOpacity(), 0.85);
    EXPECT_FALSE(m_editor.hintShown());
    m_editor.setHovering(true);
    EXPECT_DOUBLE_EQ(m_editor.borderOpacity(), 1);
    EXPECT_TRUE(m_editor.hintShown());
    m_editor.setHovering(false);

    QSignalSpy active(&m_editor, &ZoneEditorModel::activeChanged);
    m_editor.drag(u"body"_s, 0, 0, 1000, 500);
    m_editor.drag(u"body"_s, 10, 0, 1000, 500);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(m_editor.active(), u"body"_s);
    EXPECT_DOUBLE_EQ(m_editor.dimOpacity(), 0.5);
    EXPECT_DOUBLE_EQ(m_editor.fillOpacity(), 0.16);
    EXPECT_DOUBLE_EQ(m_editor.borderWidth(), 2);
    EXPECT_DOUBLE_EQ(m_editor.glowRadius(), 12);
    m_editor.endDrag();
    EXPECT_EQ(m_editor.active(), QString());

    // The label keeps 150 from either side and 14 from the top.
    EXPECT_EQ(m_editor.labelCenter(800, 20, 5), QPointF(150, 14));
    // The label sits 18 above the given y, so 200 gives 182; for the y of 5 before, that would be
    // -13, and the limit of 14 takes its place.
    EXPECT_EQ(m_editor.labelCenter(800, 790, 200), QPointF(650, 182));
}

}  // namespace
}  // namespace tolveramin
