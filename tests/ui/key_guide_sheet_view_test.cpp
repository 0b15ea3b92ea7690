// The key guide sheet on screen: its size, its segments and key button under real mouse
// clicks, and screenshots in both interface languages (<build>/artifacts/ui).
#include "features/ui_locale.h"
#include "fakes/fake_sleeper.h"
#include "fakes/temporary_voice_settings.h"
#include "ui/voices/key_guide_sheet_model.h"
#include "support/quick_scene.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// The imports stay outside the namespaces: the macro declares the plugin's function, and inside a
// namespace that declaration would no longer match the real one at link time.
Q_IMPORT_QML_PLUGIN(Tolveramin_VoicesPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The window is 60 larger than the 580 by 680 sheet each way, so the sheet fits whole. The object
// name is what findChild looks for, and guideModel is the context property set in SetUp.
const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Voices
Rectangle {
    width: 640; height: 740
    color: "#2a2733"
    KeyGuideSheet { objectName: "sheet"; guide: guideModel }
}
)";

// The model is declared before the view, because the QML scene keeps using it for as long as the
// view lives.
class KeyGuideSheetView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, then with an
        // empty view pointer.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        // Saving an image does not create folders, so the screenshots' folder has to exist first.
        QDir().mkpath(kArtifacts);
        // Records the provider handed over instead of opening a key sheet.
        m_model.addKey = [this](VoiceProvider provider) { m_handed << provider; };
        m_view = testing::showQuickScene(m_store.dir.path(), kScene, {{u"guideModel"_s, &m_model}});
        ASSERT_TRUE(m_view);
        m_sheet = m_view->rootObject()->findChild<QObject*>(u"sheet"_s);
        ASSERT_NE(m_sheet, nullptr);
    }
    void TearDown() override
    {
        // The scene goes first, so the language reset has no live texts to refresh. The language
        // is shared by the process and would otherwise leak into later tests.
        m_view.reset();
        UILocale::shared().setLanguage(UILocale::Russian);
    }
    QQuickItem* item(const QString& name) const { return testing::findShownItem(m_view->contentItem(), name); }
    void click(const QString& name)
    {
        testing::clickShownItem(m_view.get(), name);
    }
    // Runs the real event loop for 300 ms, so that clicks, bindings and opening or closing take
    // effect before the next check.
    void settle() { QTest::qWait(300); }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    TemporaryVoiceSettings m_store;
    FakeClock m_clock;
    FakeSleeper m_sleeper{m_clock};
    KeyGuideSheetModel m_model{m_store.settings, m_sleeper};
    QList<VoiceProvider> m_handed;
    std::unique_ptr<QQuickView> m_view;
    QObject* m_sheet = nullptr;
};

TEST_F(KeyGuideSheetView, OpensAtItsSizeSwitchesSegmentsAndHandsTheShownProviderToTheKeySheet)
{
    // Gives the screenshots a segment with a saved key, marked with a tick. The chosen provider
    // stays the local engine.
    m_store.settings.saveKey(u"el-test"_s, VoiceProvider::ElevenLabs);
    QMetaObject::invokeMethod(m_sheet, "open");
    settle();
    ASSERT_TRUE(m_sheet->property("visible").toBool());
    EXPECT_EQ(m_sheet->property("width").toInt(), 580);
    EXPECT_EQ(m_sheet->property("height").toInt(), 680);
    EXPECT_EQ(m_model.provider(), u"elevenLabs"_s);  // the local engine is chosen
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/key-guide-sheet-elevenlabs.png"_s));

    click(u"keyGuideSegment2"_s);
    settle();
    EXPECT_EQ(m_model.provider(), u"azure"_s);
    EXPECT_EQ(m_model.steps().size(), 6);
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/key-guide-sheet-azure.png"_s));

    UILocale::shared().setLanguage(UILocale::Ukrainian);
    click(u"keyGuideSegment1"_s);  // a new segment reads every text again, now in Ukrainian
    settle();
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/key-guide-sheet-openai-uk.png"_s));
    // Back to Azure before the press: the provider handed over must be the one shown last, not the
    // OpenAI segment visited in between.
    click(u"keyGuideSegment2"_s);
    settle();

    click(u"keyGuideAddKey"_s);
    settle();
    EXPECT_FALSE(m_sheet->property("visible").toBool());
    EXPECT_EQ(m_handed, QList<VoiceProvider>{VoiceProvider::Azure});
    EXPECT_EQ(m_sleeper.waits, QList<double>{0.35});

    // "Готово" only closes.
    QMetaObject::invokeMethod(m_sheet, "open");
    settle();
    click(u"keyGuideDone"_s);
    settle();
    EXPECT_FALSE(m_sheet->property("visible").toBool());
    // Still the one entry from the earlier press, so closing with this button handed nothing over.
    EXPECT_EQ(m_handed.size(), 1);
}

}  // namespace
}  // namespace tolveramin
