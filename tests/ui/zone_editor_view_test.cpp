// The zone editor on screen, driven by real mouse events: a press on a grip moves only that
// edge, a press inside the zone moves the whole zone. The grips lie over the zone's body, so
// this is where a wrong handler taking the drag shows.
#include "fakes/temporary_voice_settings.h"
#include "support/quick_scene.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tolveramin_MainPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_PreviewPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The editor over an 800 × 450 picture filling the view, its zone drawn from the settings as
// the stage draws it.
const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Main
Item {
    width: 800; height: 450
    ZoneEditor {
        anchors.fill: parent
        settings: zoneSettings
        frame: Qt.rect(0, 0, 800, 450)
        zone: StageModel.zoneFor(frame, zoneSettings.subtitleTop, zoneSettings.subtitleBottom,
                                 zoneSettings.subtitleWidth, zoneSettings.subtitleMidX)
    }
}
)";

class ZoneEditorView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        ASSERT_TRUE(m_store.dir.isValid());
        m_view = testing::showQuickScene(m_store.dir.path(), kScene, {{u"zoneSettings"_s, &m_settings}});
        ASSERT_TRUE(m_view);
    }
    void TearDown() override { m_view.reset(); }
    // Press at `from`, move in ten steps by `by`, release, as a hand on a mouse does.
    void drag(QPoint from, QPoint by)
    {
        QTest::mouseMove(m_view.get(), from);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) QTest::mouseMove(m_view.get(), from + by * step / 10, 16);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from + by, 16);
    }

    TemporaryVoiceSettings m_store;
    VoiceSettings& m_settings = m_store.settings;
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(ZoneEditorView, DraggingAGripMovesOnlyItsEdgeAndDraggingTheBodyMovesTheZone)
{
    struct Case {
        const char* name;
        QPoint from;  // in the view; the zone spans 315–432 of 450 points, 400 the middle
        QPoint by;
        double top, bottom;
    };
    const Case cases[] = {
        {"the top grip, on its edge", {400, 315}, {0, -90}, 0.5, 0.96},
        {"the top grip, just inside the zone", {400, 320}, {0, -90}, 0.5, 0.96},
        {"the bottom grip", {400, 432}, {0, -45}, 0.7, 0.86},
        {"the body", {250, 380}, {0, -90}, 0.5, 0.76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.setSubtitleBottom(0.96);
        m_settings.setSubtitleTop(0.7);
        QTest::qWait(50);
        drag(c.from, c.by);
        EXPECT_NEAR(m_settings.subtitleTop(), c.top, 0.01);
        EXPECT_NEAR(m_settings.subtitleBottom(), c.bottom, 0.01);
    }
}

}  // namespace
}  // namespace tolveramin
