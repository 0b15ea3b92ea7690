// The credits panel on screen: a spent budget's bar keeps its 4-point stub, the budget field
// and the setup form store what is typed under real mouse and key events, and the compact form
// has no controls. Screenshots go to <build>/artifacts/ui.
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/temporary_voice_settings.h"
#include "journal/credits_meter.h"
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

// Loads the real panel in a QQuickView, drives it with synthetic mouse and key events, and checks
// both what is shown and what reaches the meter. The fixture prepares a spent budget before any
// scene exists; a test then calls show() and works through item(), click() and type(), which look
// items up by objectName. The scene's settings, meter and compact names are context properties set
// in show(). The plugin imports link the QML modules in statically, so that the scene's import of
// Tolveramin.Journal resolves.
Q_IMPORT_QML_PLUGIN(Tolveramin_JournalPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The three right-hand names, voiceSettings, creditsMeter and compactForm, must match the keys
// passed in show(), otherwise the bindings find nothing.
const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Journal
Rectangle {
    width: 420; height: 640
    color: "#2a2733"
    CreditsPanel {
        objectName: "panel"
        x: 10; y: 10; width: 400
        settings: voiceSettings
        meter: creditsMeter
        compact: compactForm
    }
}
)";

class CreditsPanelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping inside SetUp also keeps the test body from running, so show() is not reached
        // without a display.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        QDir().mkpath(kArtifacts);
        m_store.settings.saveKey(u"g-key"_s, VoiceProvider::Gemini);
        m_store.settings.setProvider(VoiceProvider::Gemini);
        // Over the budget: nothing left.
        m_meter.setBudget(0.01, VoiceProvider::Gemini);
        m_meter.recordGeminiSpeech(0, 2000);
        // Delivers events already queued by the changes above before a scene is built on them.
        QCoreApplication::processEvents();
    }
    // The ASSERT here leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop before m_view is used as null.
    void show(bool compact)
    {
        m_view = testing::showQuickScene(m_store.dir.path(), kScene, {{u"voiceSettings"_s, &m_store.settings}, {u"creditsMeter"_s, &m_meter}, {u"compactForm"_s, compact}});
        ASSERT_TRUE(m_view);
        settle();
    }
    // Returns null when nothing by that name is shown; the tests use that to prove a control is
    // absent.
    QQuickItem* item(const QString& name) const { return testing::findShownItem(m_view->contentItem(), name); }
    void click(const QString& name)
    {
        testing::clickShownItem(m_view.get(), name);
        settle();
    }
    // Replaces the field's text; with `submit`, Return follows.
    void type(const QString& field, const QString& text, bool submit)
    {
        // The click gives the field focus and Ctrl+A selects its content, so the first typed
        // character replaces the old text. Characters go through toLatin1(), which limits the text
        // to Latin-1, enough for digits, comma and minus.
        click(field);
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        for (QChar c : text) QTest::keyClick(m_view.get(), c.toLatin1());
        if (submit) QTest::keyClick(m_view.get(), Qt::Key_Return);
        settle();
    }
    void settle() { QTest::qWait(200); }
    void save(const QString& name) { m_view->grabWindow().save(kArtifacts + u"/"_s + name + u".png"_s); }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    // Declaration order matters: m_defaults needs the store's folder, m_meter needs the defaults
    // and the clock, and m_view comes last so that the scene is destroyed before the objects its
    // bindings use.
    TemporaryVoiceSettings m_store;
    UserDefaults m_defaults{m_store.dir.filePath(u"credits.json"_s)};
    FakeClock m_clock;
    CreditsMeter m_meter{m_defaults, m_clock};
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(CreditsPanelView, ASpentBudgetShowsItsStubAndTheBudgetFieldStoresWhatIsTyped)
{
    ASSERT_NO_FATAL_FAILURE(show(false));
    QQuickItem* fill = item(u"creditsFill"_s);
    ASSERT_NE(fill, nullptr);
    EXPECT_DOUBLE_EQ(fill->width(), 4) << "a spent budget keeps a 4-point stub";
    EXPECT_EQ(item(u"creditsPercent"_s)->property("text").toString(), u"осталось 0%"_s);
    save(u"credits-panel-spent"_s);

    EXPECT_EQ(item(u"budgetButton"_s), nullptr) << "the buttons wait for the link";
    click(u"budgetLink"_s);
    click(u"budgetButton"_s);
    QQuickItem* field = item(u"budgetField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), u"0.01"_s) << "the field opens with the budget";
    // A decimal comma is accepted: 12,5 is stored as 12.5. Return closes the field, so the earlier
    // field pointer is not used after this and items are looked up again.
    type(u"budgetField"_s, u"12,5"_s, true);
    EXPECT_EQ(m_meter.budget(VoiceProvider::Gemini), 12.5);
    EXPECT_EQ(item(u"budgetField"_s), nullptr) << "Return closes the field";
    ASSERT_NE(item(u"creditsFill"_s), nullptr);
    EXPECT_GT(item(u"creditsFill"_s)->width(), 300) << "almost all of 12.50 is left";

    // The setup form: Return saves it; a negative limit is stored as none.
    click(u"setupButton"_s);
    // Not submitted yet, so that the screenshot catches the open form with 1000 in it; Return
    // follows separately.
    type(u"limitTextField"_s, u"1000"_s, false);
    save(u"credits-panel-setup"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(m_meter.dailyLimit(VoiceProvider::Gemini, CreditsMeter::kText), 1000);
    EXPECT_EQ(item(u"saveSetup"_s), nullptr) << "saving closes the form";
    ASSERT_NE(item(u"setupButton"_s), nullptr) << "the budget buttons stay";
    click(u"setupButton"_s);
    ASSERT_NE(item(u"limitTextField"_s), nullptr);
    EXPECT_EQ(item(u"limitTextField"_s)->property("text").toString(), u"1000"_s) << "the form reopens with the limit";
    // This round saves with the button instead of Return: -3 replaces 1000 and is stored as 0.
    type(u"limitTextField"_s, u"-3"_s, false);
    click(u"saveSetup"_s);
    EXPECT_EQ(m_meter.dailyLimit(VoiceProvider::Gemini, CreditsMeter::kText), 0);
}

TEST_F(CreditsPanelView, TheCompactFormHasNoControls)
{
    ASSERT_NO_FATAL_FAILURE(show(true));
    // Shows that the panel did load, so that the null results below mean missing controls and not
    // an empty scene.
    EXPECT_NE(item(u"creditsFill"_s), nullptr);
    for (const char* control : {"budgetLink", "budgetButton", "setupButton", "budgetField"})
        EXPECT_EQ(item(QString::fromLatin1(control)), nullptr) << control;
    save(u"credits-panel-compact"_s);
}

}  // namespace
}  // namespace tolveramin
