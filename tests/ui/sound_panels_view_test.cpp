// The sound tab's panels on screen under real clicks: a style chip writes the eight effects and
// an effect's title switches it, the translator's cloud chips stay disabled without their keys
// while the chosen one stays drawn as chosen, and the detection panel's read-out shows only
// while the reader runs. Screenshots in both interface languages (<build>/artifacts/ui).
#include "features/ui_locale.h"
#include "fakes/temporary_voice_settings.h"
#include "support/quick_scene.h"
#include "support/wait.h"
#include "ui/sound/detection_panel_model.h"
#include "ui/sound/translator_choice_model.h"
#include "ui/sound/voice_filter_panel_model.h"
#include "video/video_settings.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Refers to the statically linked QML plugins by name; without that the linker may drop them and
// the scene's imports would fail.
Q_IMPORT_QML_PLUGIN(Tolveramin_SoundPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_MainPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_PreviewPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The three model names are context properties given by the fixture. The reader is a bare object
// with the two properties the detection panel's read-out needs, so a test can start it by setting
// isRunning.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Layouts
import Tolveramin.Sound
Rectangle {
    width: 420; height: 980
    color: "#2a2733"
    QtObject { id: reader; objectName: "reader"; property bool isRunning: false; property var detectedPitch: 182.4 }
    ColumnLayout {
        x: 10; y: 10; width: 400
        spacing: 12
        VoiceFilterPanel { model: filterModel; fill: false }
        TranslatorPanel { model: translatorModel; title: "Переводчик"; fill: false }
        DetectionPanel { model: detectionModel; reader: reader; fill: false }
    }
}
)";

class SoundPanelsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        // Saving a screenshot does not create its folder, and the tests assert that the saving
        // succeeds.
        QDir().mkpath(kArtifacts);
        // Keys load in the background. Waiting for the store and then for the settings keeps a
        // late load from changing which chips are enabled in the middle of a test.
        m_store.keys.waitIdle(10000);
        ASSERT_TRUE(testing::waitUntil([&] { return !m_store.settings.keysLoading(); }, 10000));
        m_view = testing::showQuickScene(m_store.dir.path(), kScene,
                                         {{u"filterModel"_s, &m_filter}, {u"translatorModel"_s, &m_translator},
                                          {u"detectionModel"_s, &m_detection}});
        ASSERT_TRUE(m_view);
    }
    // Runs after a skipped SetUp too, when there is no view yet; resetting an empty pointer does
    // nothing.
    void TearDown() override
    {
        m_view.reset();
        // The language is shared by the whole process. Left Ukrainian, it would break later tests
        // that look for Russian texts.
        UILocale::shared().setLanguage(UILocale::Russian);
    }
    // Gives null for an item that exists but is not shown, which the tests use to check that
    // something is hidden.
    QQuickItem* item(const QString& name) const { return testing::findShownItem(m_view->contentItem(), name); }
    void click(const QString& name) { testing::clickShownItem(m_view.get(), name); }
    void settle() { QTest::qWait(200); }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    // The order of these members matters: each model is built from the ones above it, and the
    // view, being last, is destroyed before the models its scene uses.
    TemporaryVoiceSettings m_store;
    VideoSettings m_video{m_store.defaults};
    QList<VoiceFX::Line> m_played;
    // Asked to play a sample, the model calls this function, which only notes the line, so no
    // sound is needed.
    VoiceFilterPanelModel m_filter{m_store.settings, [this](VoiceFX::Line line) { m_played << line; }};
    TranslatorChoiceModel m_translator{m_store.settings, m_video, nullptr};
    DetectionPanelModel m_detection{m_store.settings};
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(SoundPanelsView, AStyleChipAndAnEffectsTitleWriteTheEffectsAndTheSamplesPlayTheirLine)
{
    click(u"soundStyle-clean"_s);
    settle();
    EXPECT_EQ(m_filter.styleText(), u"clean"_s);
    EXPECT_FALSE(m_store.settings.phoneEffect());
    EXPECT_TRUE(m_store.settings.levelVoices());
    EXPECT_EQ(item(u"soundStyleDescription"_s)->property("text").toString(),
              u"Без эффектов: просто чистый, ровный и разборчивый голос."_s);
    // The effect rows show once «Детально» is open; their switches follow the style.
    EXPECT_EQ(item(u"effect-phoneEffect"_s), nullptr);
    QQuickItem* details = m_view->contentItem()->findChild<QQuickItem*>(u"soundDetails"_s);
    ASSERT_NE(details, nullptr);
    // Opened through its property rather than by a click; the row has to be looked up afterwards,
    // as it was not shown before.
    details->setProperty("open", true);
    settle();
    QQuickItem* phone = item(u"effect-phoneEffect"_s);
    ASSERT_NE(phone, nullptr);
    EXPECT_FALSE(phone->property("checked").toBool());
    click(u"effect-phoneEffect"_s);
    settle();
    EXPECT_TRUE(m_store.settings.phoneEffect());
    // One effect that differs from the chosen style is enough to turn the style into "custom".
    EXPECT_EQ(m_filter.styleText(), u"custom"_s);
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/sound-panels-ru.png"_s));

    for (const QString& line : {u"radio"_s, u"normal"_s}) click(u"sample-"_s + line);
    // The list is never cleared, so this also shows that the style and effect clicks above played
    // nothing.
    EXPECT_EQ(m_played, (QList<VoiceFX::Line>{VoiceFX::Line::Radio, VoiceFX::Line::Normal}));
}

TEST_F(SoundPanelsView, CloudChipsWaitForTheirKeysAndTheChosenOneStaysChosen)
{
    QQuickItem* gemini = item(u"translator-gemini"_s);
    ASSERT_NE(gemini, nullptr);
    EXPECT_FALSE(gemini->isEnabled());
    click(u"translator-gemini"_s);
    settle();
    EXPECT_EQ(m_video.gameTranslator(), TranslatorChoice::Auto);
    // A click that works in the same panel, so the unchanged choice above is not just a click that
    // missed.
    click(u"translator-offline"_s);
    settle();
    EXPECT_EQ(m_video.gameTranslator(), TranslatorChoice::Offline);

    // A Gemini key enables its chip; chosen, and then the key removed, it stays the choice.
    m_store.settings.saveKey(u"gm-test"_s, VoiceProvider::Gemini);
    settle();
    // Looked up again, as the earlier pointer would be good only if the panel kept the same chip
    // objects.
    EXPECT_TRUE(item(u"translator-gemini"_s)->isEnabled());
    click(u"translator-gemini"_s);
    settle();
    EXPECT_EQ(m_video.gameTranslator(), TranslatorChoice::Gemini);
    m_store.settings.saveKey(std::nullopt, VoiceProvider::Gemini);
    settle();
    EXPECT_FALSE(item(u"translator-gemini"_s)->isEnabled());
    EXPECT_EQ(m_translator.choiceText(), u"gemini"_s);
    EXPECT_TRUE(item(u"translatorNote"_s)->property("text").toString().startsWith(u"Переводит"_s));
}

TEST_F(SoundPanelsView, TheReadoutShowsWhileTheReaderRunsAndEverythingInUkrainian)
{
    QQuickItem* details = nullptr;
    // Finds the section by its visible title, so it depends on the Russian interface. Items
    // without a title property give an empty string and are passed over.
    for (QQuickItem* i : m_view->contentItem()->findChildren<QQuickItem*>())
        if (i->property("title").toString() == u"Дополнительно"_s) details = i;
    ASSERT_NE(details, nullptr);
    details->setProperty("open", true);
    settle();
    // The pitch is already 182.4 here, so it is the running flag, not the presence of a value,
    // that shows the read-out.
    EXPECT_EQ(item(u"hearing"_s), nullptr);
    m_view->rootObject()->findChild<QObject*>(u"reader"_s)->setProperty("isRunning", true);
    settle();
    ASSERT_NE(item(u"hearing"_s), nullptr);
    EXPECT_EQ(item(u"hearing"_s)->property("text").toString(), u"Слышу: 182 Гц · женский"_s);
    click(u"gender-female"_s);
    settle();
    EXPECT_EQ(m_store.settings.defaultGender(), Gender::Female);

    UILocale::shared().setLanguage(UILocale::Ukrainian);
    // The language is set first, so the new scene is built in Ukrainian over the same three
    // models. It starts afresh, with the section closed and the reader stopped, and item()
    // searches it from here on.
    m_view = testing::showQuickScene(m_store.dir.path(), kScene,
                                     {{u"filterModel"_s, &m_filter}, {u"translatorModel"_s, &m_translator},
                                      {u"detectionModel"_s, &m_detection}});
    ASSERT_TRUE(m_view);
    settle();
    EXPECT_EQ(item(u"translatorNote"_s)->property("text").toString(),
              u"Перекладає Apertium на цьому комп'ютері; чого він не знає, іде в безкоштовний вебсервіс MyMemory."_s);
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/sound-panels-uk.png"_s));
}

}  // namespace
}  // namespace tolveramin
