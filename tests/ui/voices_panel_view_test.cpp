// The voices panel on screen, over the real settings: its collapsible section toggles from
// anywhere on its heading row, and the cloning sheet opens from the panel with its input fresh
// (every QML warning of the scene fails the test).
#include "fakes/fake_sleeper.h"
#include "fakes/temporary_voice_settings.h"
#include "speakers/character_library.h"
#include "support/quick_items.h"
#include "support/quick_scene.h"
#include "support/wait.h"
#include "ui/voices/voice_clone_sheet_model.h"
#include "ui/voices/voices_panel_model.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tolveramin_VoicesPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls
import Tolveramin.Voices
Rectangle {
    width: 360; height: 900
    color: "#2a2733"
    VoicesPanel { width: 340; x: 10; y: 10; panel: voicesModel }
}
)";

TEST(VoicesPanelView, TheMoreRowTogglesBesideItsTitleAndTheCloneSheetOpensFresh)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    TemporaryVoiceSettings store;
    store.keys.waitIdle(10000);
    ASSERT_TRUE(testing::waitUntil([&] { return !store.settings.keysLoading(); }, 10000));
    store.settings.setProvider(VoiceProvider::ElevenLabs);
    store.settings.saveKey(u"el-test"_s, VoiceProvider::ElevenLabs);
    FakeClock clock;
    FakeSleeper sleeper{clock};
    CharacterLibrary::Options libraryOptions;
    libraryOptions.defaults = &store.defaults;
    libraryOptions.clock = &clock;
    libraryOptions.dataFolder = store.dir.filePath(u"data"_s);
    CharacterLibrary library(libraryOptions);
    VoicesPanelModel::Parts parts;
    parts.settings = &store.settings;
    parts.sleeper = &sleeper;
    parts.library = &library;
    VoicesPanelModel model(std::move(parts));

    std::unique_ptr<QQuickView> view = testing::showQuickScene(store.dir.path(), kScene, {{u"voicesModel"_s, &model}});
    ASSERT_TRUE(view);
    QQuickItem* heading = testing::findShownItem(view->contentItem(), u"moreSectionHeading"_s);
    ASSERT_NE(heading, nullptr);
    QQuickItem* section = heading->parentItem();
    // At the far right of the section, past the end of the title: the empty part of the row
    // toggles too (it once took only clicks on the title).
    QQuickItem* column = section->parentItem();  // the card's column, the row's whole width
    const QPointF beside =
        column->mapToScene(QPointF(column->width() - 8, section->y() + heading->y() + heading->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, beside.toPoint());
    EXPECT_TRUE(testing::waitUntil([&] { return section->property("open").toBool(); }, 5000)) << "a click beside the title did not open";
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, beside.toPoint());
    EXPECT_TRUE(testing::waitUntil([&] { return !section->property("open").toBool(); }, 5000));

    VoiceCloneSheetModel& sheet = *model.clone();
    sheet.setName(u"left over"_s);
    testing::clickShownItem(view.get(), u"cloneVoice"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet.isOpen(); }, 5000)) << "the clone button did not open the sheet";
    EXPECT_EQ(sheet.name(), QString());
    EXPECT_FALSE(sheet.canCreate());
    EXPECT_TRUE(testing::waitUntil([&] { return testing::findShownItem(view->contentItem(), u"cloneCreate"_s) != nullptr; }, 5000));
    QDir().mkpath(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui"));
    EXPECT_TRUE(view->grabWindow().save(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui/voice-clone-sheet.png")));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(testing::waitUntil([&] { return !sheet.isOpen(); }, 5000)) << "Escape did not close the sheet";
}

}  // namespace
}  // namespace tolveramin
