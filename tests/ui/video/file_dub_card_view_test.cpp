// The file card on screen: the dubbing-language switch writes the language, and the row that
// asks for a speech model goes once the model is installed and the card is shown again
// (the dubber never changed stage meanwhile).
#include "fakes/temporary_voice_settings.h"
#include "support/quick_scene.h"
#include "ui/game/dub_language_switch_model.h"
#include "ui/video/file_dub_card_model.h"
#include "video/file_dubber.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tolveramin_VideoPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Video
Rectangle {
    width: 420; height: 760
    color: "#2a2733"
    FileDubCard {
        objectName: "card"
        width: 400
        model: cardModel
        dubSwitch: dubSwitchModel
        title: "Файл"
    }
}
)";

TEST(FileDubCardView, TheSwitchWritesTheLanguageAndTheModelRowGoesWhenShownAgain)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    TemporaryVoiceSettings store;
    FileDubber dubber{FileDubber::Services{}};
    bool installed = false;
    FileDubCardModel::Parts parts;
    parts.dubber = &dubber;
    parts.settings = &store.settings;
    parts.hasRecognizer = [&installed] { return installed; };
    FileDubCardModel model(std::move(parts));
    DubLanguageSwitchModel dubSwitch(store.settings);
    const auto view = testing::showQuickScene(store.dir.path(), kScene,
                                              {{u"cardModel"_s, &model}, {u"dubSwitchModel"_s, &dubSwitch}});
    ASSERT_TRUE(view);
    const auto shown = [&](const QString& name) { return testing::findShownItem(view->contentItem(), name); };
    ASSERT_NE(shown(u"fileDubNeedsModel"_s), nullptr);

    store.settings.setDubLanguage(DubLanguage::Russian);
    testing::clickShownItem(view.get(), u"dubLanguage-pt"_s);
    EXPECT_EQ(store.settings.dubLanguage(), DubLanguage::Portuguese);

    // The package is installed while the card is away; shown again, it asks once more.
    installed = true;
    QQuickItem* card = view->contentItem()->findChild<QQuickItem*>(u"card"_s);
    ASSERT_NE(card, nullptr);
    card->setVisible(false);
    card->setVisible(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(u"fileDubNeedsModel"_s) == nullptr; }, 5000));
}

}  // namespace
}  // namespace tolveramin
