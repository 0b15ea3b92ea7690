// The window "about" on screen: its fixed size, its three pages under real clicks on the page
// picker, the folder buttons, and a screenshot of every page in both interface languages
// (<build>/artifacts/ui).
#include "core/data_folder.h"
#include "features/ui_locale.h"
#include "support/quick_scene.h"
#include "ui/shell/about_model.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// The QML modules are static plugins. Without these imports the linker may leave them out, and the
// engine would not find the window's modules.
Q_IMPORT_QML_PLUGIN(Tolveramin_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Runs the real window over a model whose opener only notes folders in m_opened, with the data
// folder moved to a temporary home. Tests call open() first and then work through shown(), which
// gives null for an item that is not on screen.
class AboutWindowView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also leaves out the test body, but TearDown() still runs, so it has to
        // cope with an engine that was never made.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        QDir().mkpath(kArtifacts);
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override
    {
        // The window goes first, while the data folder setting and the language it was opened with
        // still hold.
        m_engine.reset();
        qunsetenv("XDG_DATA_HOME");
        UILocale::shared().setLanguage(UILocale::Russian);
    }
    // Opens the window afresh, as the program does each time it makes it.
    QQuickWindow* open()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        // Connected before load(), so a QML warning during loading fails the test too, not only
        // one raised later by a click.
        QObject::connect(m_engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
            for (const QQmlError& e : warnings) ADD_FAILURE() << e.toString().toStdString();
        });
        // The root object receives these as it is created, so they have to be set before load().
        m_engine->setInitialProperties({{u"app"_s, QVariant::fromValue<QObject*>(&m_app)},
                                        {u"about"_s, QVariant::fromValue<QObject*>(&m_model)}});
        m_engine->load(QUrl(u"qrc:/Tolveramin/Shell/AboutWindow.qml"_s));
        // load() returns nothing; an empty list of root objects is how a failed load shows.
        if (m_engine->rootObjects().isEmpty()) return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        if (!window) return nullptr;
        window->show();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
    QQuickItem* shown(QQuickWindow* window, const QString& name)
    {
        return testing::findShownItem(window->contentItem(), name);
    }
    // Scrolls the page to its end, where its folder button is.
    void scrollToEnd(QQuickWindow* window)
    {
        QQuickItem* scroll = shown(window, u"aboutScroll"_s);
        ASSERT_NE(scroll, nullptr);
        // The scroll view's contentItem is the flickable that really moves, so the position is set
        // on it and not on the view.
        auto* flick = scroll->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(flick, nullptr);
        QTest::qWaitFor([&] { return flick->property("contentHeight").toReal() > 0; });
        // The furthest position is the content's height less the visible height: 900 in a view of
        // 500 gives 400. A page shorter than the view would give a negative number, so it stays at
        // 0.
        flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toReal() - flick->height()));
        QTest::qWait(100);  // one frame at the new place
    }
    void shoot(QQuickWindow* window, const QString& name)
    {
        QTest::qWait(200);  // lets the page's first frame reach the window
        EXPECT_TRUE(window->grabWindow().save(kArtifacts + u"/about-"_s + name + u".png"_s));
    }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    QTemporaryDir m_home;
    QObject m_app;
    QStringList m_opened;
    // The opener writes to m_opened, which is declared above and so exists before the model does.
    AboutModel m_model{[this](const QString& folder) { m_opened << folder; }};
    // Declared last and therefore destroyed first: the window's objects hold plain pointers to
    // m_app and m_model.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

TEST_F(AboutWindowView, ShowsEachPageFromThePickerInBothLanguages)
{
    const struct {
        UILocale::Language language;
        const char* suffix;
    } languages[] = {{UILocale::Russian, "ru"}, {UILocale::Ukrainian, "uk"}};
    // "О программе" comes last because the window opens on it; clicked first, it would change
    // nothing and prove nothing.
    const struct {
        QString title;
        const char* item;
        const char* shot;
    } pages[] = {
        {u"Лицензии"_s, "licensesPage", "licenses"},
        {u"Конфиденциальность"_s, "privacyPage", "privacy"},
        {u"О программе"_s, "aboutPage", "about"},
    };
    for (const auto& language : languages) {
        UILocale::shared().setLanguage(language.language);
        QQuickWindow* window = open();
        ASSERT_NE(window, nullptr);
        // The size is the same in both languages, so longer translated texts must not stretch the
        // window.
        EXPECT_EQ(window->size(), QSize(580, 620));
        // Every opening starts on the first page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, u"aboutPage"_s) != nullptr; }));
        // The program's icon heads the window, drawn from its compiled-in picture.
        QQuickItem* icon = shown(window, u"aboutIcon"_s);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return icon->property("status").toInt() == 1; })) << "the icon did not load";
        EXPECT_EQ(icon->size(), QSizeF(64, 64));
        // The item is 64 wide whatever it draws; the painted width shows that the picture really
        // fills it.
        EXPECT_GT(icon->property("paintedWidth").toReal(), 60);
        for (const auto& page : pages) {
            // The picker's items are named by the Russian title in both languages, so the same
            // names work in the Ukrainian round.
            testing::clickShownItem(window, u"page-"_s + page.title);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, QString::fromLatin1(page.item)) != nullptr; }))
                << page.item;
            // The page clicked must be the only one on screen, not merely drawn over the others.
            for (const auto& other : pages)
                if (other.item != page.item) EXPECT_EQ(shown(window, QString::fromLatin1(other.item)), nullptr);
            shoot(window, QString::fromLatin1(page.shot) + u'-' + QString::fromLatin1(language.suffix));
        }
        // Closes this window before the language changes, so the next round tests a window opened
        // in its own language.
        m_engine.reset();
    }
}

TEST_F(AboutWindowView, FolderButtonsOpenTheDataFolderAndThePackagesOnlyOnceThereArePackages)
{
    QQuickWindow* window = open();
    ASSERT_NE(window, nullptr);
    testing::clickShownItem(window, u"page-Конфиденциальность"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, u"dataFolder"_s) != nullptr; }));
    scrollToEnd(window);
    testing::clickShownItem(window, u"dataFolder"_s);
    // The click reaches the model through the window's events, so the result is waited for rather
    // than read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_opened.isEmpty(); }));
    EXPECT_EQ(m_opened, QStringList{DataFolder::path()});
    EXPECT_TRUE(QDir(DataFolder::path()).exists());

    // No voice pack: the packages button is there but cannot be used.
    testing::clickShownItem(window, u"page-Лицензии"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, u"packagesFolder"_s) != nullptr; }));
    EXPECT_FALSE(shown(window, u"packagesFolder"_s)->isEnabled());

    // The pack installed while the window is open: the page, drawn again, offers it.
    ASSERT_TRUE(QDir().mkpath(DataFolder::file(u"LocalTTS/venv/lib/python3.11"_s)));
    // Leaving the page and coming back makes it ask again whether there are packages; making the
    // folder alone sends the window no signal.
    testing::clickShownItem(window, u"page-О программе"_s);
    testing::clickShownItem(window, u"page-Лицензии"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Looked up afresh on every try, since the button found before the page change may no
        // longer exist.
        QQuickItem* button = shown(window, u"packagesFolder"_s);
        return button && button->isEnabled();
    }));
    scrollToEnd(window);
    testing::clickShownItem(window, u"packagesFolder"_s);
    // The data folder opened earlier is the first entry, so two entries mean this click opened
    // exactly one more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_opened.size() == 2; }));
    EXPECT_EQ(m_opened.last(), DataFolder::file(u"LocalTTS/venv/lib/python3.11/site-packages"_s));
}

}  // namespace
}  // namespace tolveramin
