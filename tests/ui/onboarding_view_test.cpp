// The first-run wizard's pages on screen, over stand-ins of the reader and the settings: the
// access page's help on a desktop without window capture, the language page's download offer
// and progress row under real clicks, each pictured in both interface languages
// (<build>/artifacts/ui). The walk through the real program is the window test's.
#include "features/ui_locale.h"
#include "support/quick_scene.h"
#include "ui/onboarding/onboarding_model.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// QML modules linked in statically are registered through their plugin classes. Without these
// references the linker may drop them, and the scene's import of Tolveramin.Onboarding would then
// fail at run time.
Q_IMPORT_QML_PLUGIN(Tolveramin_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Facts = OnboardingModel::Facts;

// The reader and the settings as far as the pages read them; «Проверить» finds access.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls
import Tolveramin.Onboarding
Item {
    width: 820
    height: 660
    QtObject {
        id: reader
        objectName: "reader"
        property bool hasScreenAccess: false
        property int checks: 0
        property var selectedSource: ({ label: "Весь экран" })
        property var sources: [{ id: "w1", label: "Steam Link", windowID: 7, appName: "Steam Link", bundleID: "SteamLink" },
                               { id: "w2", label: "Fixture Game", windowID: 8, appName: "Fixture", bundleID: "Fixture" }]
        property string selectedSourceID: ""
        property var launchingApp: null
        property string launched: ""
        function launch(raw) { launched = raw }
        property var preview: picture
        function checkScreenAccess() { checks += 1; hasScreenAccess = true; return true }
        function relaunch() {}
        function capturePreview() {}
        function refreshSources() {}
    }
    QtObject {
        id: settings
        property real subtitleTop: 0.7
        property real subtitleBottom: 0.95
        property real subtitleWidth: 0.8
        property real subtitleCenter: 0.5
        property real subtitleMidX: 0.5
        property string dubLanguage: "russian"
    }
    QtObject {
        id: clients
        property var clients: ["remotePlay", "pxPlay", "steamLink"]
        function tile(raw, hasWindow, launching) { return { name: raw + (hasWindow ? " open" : ""), enabled: true } }
    }
    OnboardingView {
        parent: Overlay.overlay
        clients: clients
        model: wizardModel
        reader: reader
        settings: settings
    }
}
)";

class OnboardingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running, so the bodies may assume a display.
        // TearDown() still runs.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        QDir().mkpath(kArtifacts);
        m_model.setEngine(engine());
    }
    // Done here and not at the end of a test, because a failed ASSERT leaves the body early and
    // would otherwise pass Ukrainian on to the next test.
    void TearDown() override { UILocale::shared().setLanguage(UILocale::Russian); }
    bool show()
    {
        // The old window has to go first. Assigning directly would build the new one while the old
        // was still on screen.
        m_view.reset();
        m_view = testing::showQuickScene(m_dir.path(), kScene,
                                         {{u"wizardModel"_s, &m_model}, {u"picture"_s, QVariant::fromValue(QImage())}});
        if (!m_view) return false;
        m_reader = m_view->rootObject()->findChild<QObject*>(u"reader"_s);
        QObject* wizard = m_view->rootObject()->findChild<QObject*>(u"onboarding"_s);
        if (!m_reader || !wizard) return false;
        QMetaObject::invokeMethod(wizard, "open");
        // Either page may come first, since the access step is left out when the screen can be
        // captured. False means that neither appeared in time, which callers turn into a failure
        // with ASSERT_TRUE.
        return QTest::qWaitFor([&] { return shown(u"onboardingAccessPage"_s) || shown(u"onboardingSourcePage"_s); });
    }
    // Searches again on every call, so waiting loops see items that pages create or hide later. It
    // returns null for an item that is not shown, and also when there is no window.
    QQuickItem* shown(const QString& name) const
    {
        return m_view ? testing::findShownItem(m_view->contentItem(), name) : nullptr;
    }
    // The picture is for people to look at: it is not compared with anything, and the check fails
    // only if the file could not be saved.
    void shoot(const QString& name)
    {
        QTest::qWait(200);  // the page's first frame
        EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/onboarding-"_s + name + u".png"_s));
    }
    OnboardingModel::Engine engine()
    {
        OnboardingModel::Engine e;
        // An absent Ukrainian install leaves the last placeholder empty, so the recorded line is
        // "install 4bit " with a space at its end. The expected lists below have to keep that
        // space.
        e.install = [this](const QStringList& ru, bool uk) { m_calls << u"install %1 %2"_s.arg(ru.join(u','), uk ? u"uk"_s : u""_s); };
        e.installZonos = [this] { m_calls << u"installZonos"_s; };
        e.cancelInstall = [this] { m_calls << u"cancelInstall"_s; };
        return e;
    }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    QTemporaryDir m_dir;
    Facts m_facts;
    QPointer<QObject> m_reader;  // the scene's, gone with it
    QStringList m_calls;
    // While a scene is alive, its reader decides screenAccess and overrides the value in m_facts.
    // That is how a click on «Проверить» reaches the model. Without a scene the pointer is null
    // and m_facts is returned as it stands.
    OnboardingModel m_model{[this] {
        Facts f = m_facts;
        if (m_reader) f.screenAccess = m_reader->property("hasScreenAccess").toBool();
        return f;
    }};
    // Declared last so that it is destroyed first: the scene uses m_model and was loaded through
    // m_dir, and both must still exist while it closes.
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(OnboardingView, WithoutCaptureTheAccessPageSaysHowToGetItUntilACheckFindsIt)
{
    m_facts.waylandOnly = true;
    for (const auto& [language, suffix] : {std::pair{UILocale::Russian, "ru"}, std::pair{UILocale::Ukrainian, "uk"}}) {
        UILocale::shared().setLanguage(language);
        ASSERT_TRUE(show());
        ASSERT_NE(shown(u"onboardingAccessPage"_s), nullptr) << "no access step without capture";
        EXPECT_NE(shown(u"onboardingAccessHelp"_s), nullptr);
        EXPECT_NE(shown(u"onboardingRelaunch"_s), nullptr);
        shoot(u"access-"_s + QLatin1String(suffix));
        m_view.reset();
    }
    // «Проверить» asks the reader again; with access found the help and its buttons go.
    ASSERT_TRUE(show());
    // The scene is new, so its reader starts again with no access and zero checks. The locale is
    // still the loop's last one, Ukrainian, and so is the picture taken below.
    testing::clickShownItem(m_view.get(), u"onboardingCheckAccess"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_reader->property("checks").toInt() == 1; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(u"onboardingAccessHelp"_s) && !shown(u"onboardingRelaunch"_s); }));
    shoot(u"access-granted"_s);
}

TEST_F(OnboardingView, TheLanguagePageOffersTheDownloadAndShowsItsProgress)
{
    m_facts.language = DubLanguage::Spanish;  // nothing installed: the Russian base comes first
    for (const auto& [language, suffix] : {std::pair{UILocale::Russian, "ru"}, std::pair{UILocale::Ukrainian, "uk"}}) {
        UILocale::shared().setLanguage(language);
        // The second pass reuses the same model and facts, so the running install and the recorded
        // calls of the first pass have to be cleared before the scene is shown again.
        m_facts.installing = false;
        m_calls.clear();
        ASSERT_TRUE(show());
        m_model.goTo(int(OnboardingModel::Step::Language));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"onboardingDownload"_s) != nullptr; }));
        EXPECT_EQ(shown(u"onboardingInstallProgress"_s), nullptr);
        shoot(u"language-offer-"_s + QLatin1String(suffix));
        testing::clickShownItem(m_view.get(), u"onboardingDownload"_s);
        EXPECT_EQ(m_calls, QStringList{u"install 4bit "_s});

        // The engine reports its install: the row with its step, percentage and «Отменить».
        m_facts.installing = true;
        m_facts.installStep = u"Скачиваю голоса"_s;
        m_facts.installProgress = 0.37;
        // Changing m_facts sends no signal. The model has to be told to read its facts again
        // before the page can swap the offer for the progress row.
        m_model.refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"onboardingInstallProgress"_s) != nullptr; }));
        EXPECT_EQ(shown(u"onboardingDownload"_s), nullptr);
        shoot(u"language-progress-"_s + QLatin1String(suffix));
        testing::clickShownItem(m_view.get(), u"onboardingCancelInstall"_s);
        EXPECT_EQ(m_calls, (QStringList{u"install 4bit "_s, u"cancelInstall"_s}));
        // For Spanish with nothing installed, the download had also queued the second engine.
        // Cancelling must drop that, or it would start after a later base install.
        EXPECT_FALSE(m_model.zonosAfterBase());
        m_view.reset();
    }
}

TEST_F(OnboardingView, TheSourcePageMarksTheClientWhoseWindowIsThereAndOpensAClient)
{
    m_facts.screenAccess = true;
    ASSERT_TRUE(show());
    m_model.goTo(int(OnboardingModel::Step::Source));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"onboardingClient-steamLink"_s) != nullptr; }));
    EXPECT_EQ(shown(u"onboardingClient-steamLink"_s)->property("title").toString(), u"steamLink open"_s);
    EXPECT_EQ(shown(u"onboardingClient-pxPlay"_s)->property("title").toString(), u"pxPlay"_s);
    shoot(u"source"_s);
    testing::clickShownItem(m_view.get(), u"onboardingClient-pxPlay"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_reader->property("launched").toString() == u"pxPlay"_s; }));
}

}  // namespace
}  // namespace tolveramin
