// The hub's capture sources with a capture backend, launcher and profiles in memory.
#include "reader/subtitle_reader.h"

#include "reader/live_preview.h"

#include "core/user_defaults.h"
#include "fakes/fake_app_launcher.h"
#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_game_profiles.h"
#include "support/wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::waitUntil;

// Builds the windows that the fake backend lists. The frame is the same for each, so tests tell
// windows apart by id, names and bundle only.
CaptureWindow window(quint32 id, QString app, QString title, std::optional<QString> bundle)
{
    CaptureWindow w;
    w.windowID = id;
    w.appName = std::move(app);
    w.title = std::move(title);
    w.bundleID = std::move(bundle);
    w.frame = QRect(0, 0, 1280, 720);
    return w;
}

// App name and bundle are the same text here, so the key "Witcher3" that the tests expect does not
// show which of the two it comes from. The clients below have different values for them.
const CaptureWindow kGame = window(21, QStringLiteral("Witcher3"), QStringLiteral("The Witcher 3"), QStringLiteral("Witcher3"));
// The tests expect this window in the source list under "app:steamLink", not under its window id
// 22. A plain game window keeps its number as the source id, such as "21".
const CaptureWindow kSteamLink =
    window(22, QStringLiteral("Steam Link"), QStringLiteral("Steam Link"), QStringLiteral("com.valvesoftware.SteamLink"));
const CaptureWindow kChiaki = window(23, QStringLiteral("chiaki"), QStringLiteral("Chiaki | Stream"), QStringLiteral("re.chiaki.Chiaki"));

// Wires a reader to the fakes through m_services, which holds pointers to fixture members. A test
// changes the fakes before or between calls to the reader, and the next listing or launch sees the
// change. Readers are locals of the test body, so they are destroyed before the members they point
// to.
class SubtitleReaderSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no reader is
        // built on a directory that does not exist.
        ASSERT_TRUE(m_dir.isValid());
        // The variable holds for the whole process, so each test points it at its own directory
        // before it builds a reader.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_services.capture = &m_capture;
        m_services.launcher = &m_launcher;
        m_services.profiles = &m_profiles;
        m_services.capturePreview = [this] { ++m_previews; };
        // With no pause between looks for a client's window, a test that goes through thirty looks
        // still ends within waitUntil.
        m_services.clientWindowPollSeconds = 0;
    }
    std::unique_ptr<SubtitleReader> makeReader()
    {
        return std::make_unique<SubtitleReader>(m_defaults, m_clock, QStringList{QStringLiteral("tolveramin")},
                                                m_services);
    }

    // Must be declared before m_defaults, whose initializer takes its path from here; members are
    // initialized in declaration order.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.path() + QStringLiteral("/defaults.json")};
    FakeClock m_clock;
    FakeCaptureBackend m_capture;
    FakeAppLauncher m_launcher;
    FakeGameProfiles m_profiles;
    ReaderServices m_services;
    int m_previews = 0;
};

TEST_F(SubtitleReaderSourcesTest, FirstRefreshSelectsTheRememberedWindowAndLaterOnesKeepTheChoice)
{
    // The client comes first in the list below, yet the remembered key has to win over both that
    // order and the preference for clients.
    m_defaults.setString(QStringLiteral("sourceKey"), QStringLiteral("Witcher3"));
    m_capture.listed.windows = {kSteamLink, kGame};
    const auto reader = makeReader();
    QSignalSpy sourcesChanged(reader.get(), &SubtitleReader::sourcesChanged);
    QSignalSpy selectedChanged(reader.get(), &SubtitleReader::selectedSourceChanged);

    reader->refreshSources();
    // Two windows plus the entry for the whole screen.
    EXPECT_EQ(reader->sources().size(), 3);
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("21"));
    EXPECT_EQ(reader->selectedSource().label(), QStringLiteral("Witcher3 — The Witcher 3"));
    EXPECT_EQ(reader->property("selectedSource").toMap().value(QStringLiteral("label")).toString(),
              QStringLiteral("Witcher3 — The Witcher 3"));
    EXPECT_EQ(sourcesChanged.count(), 1);
    EXPECT_EQ(selectedChanged.count(), 1);

    // The user picks the client; the next refresh keeps it, an unchanged list says nothing.
    reader->setProperty("selectedSourceID", QStringLiteral("app:steamLink"));
    // What is remembered is the bundle, not the source id "app:steamLink" that was set through the
    // property.
    EXPECT_EQ(m_defaults.stringValue(QStringLiteral("sourceKey")), QStringLiteral("com.valvesoftware.SteamLink"));
    reader->refreshSources();
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("app:steamLink"));
    EXPECT_EQ(sourcesChanged.count(), 1);
    EXPECT_EQ(selectedChanged.count(), 2);

    // The client closes: the choice runs again and finds the remembered... client key, so the game is next.
    m_capture.listed.windows = {kGame};
    reader->refreshSources();
    // The open game window is not picked on its own: with no match for the stored key and no
    // client open, the choice falls back to the screen.
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("screen"))
        << "the remembered key is now the client's, which is gone, and no other client is open";
    // The fallback is stored as well and replaces the client's key.
    EXPECT_EQ(m_defaults.stringValue(QStringLiteral("sourceKey")), QStringLiteral("Весь экран"));
}

TEST_F(SubtitleReaderSourcesTest, ChoosingAGameWindowSwitchesToItsProfileButTheScreenAndClientsDoNot)
{
    m_profiles.profiles = {QStringLiteral("default"), QStringLiteral("witcher"), QStringLiteral("steam")};
    m_defaults.setString(QStringLiteral("gameWindow.Witcher3"), QStringLiteral("witcher"));
    // The client and the screen also get mappings, both to a profile that exists. An empty list of
    // switches then proves that such sources are left out, not that a mapping was missing.
    m_defaults.setString(QStringLiteral("gameWindow.com.valvesoftware.SteamLink"), QStringLiteral("steam"));
    m_defaults.setString(QStringLiteral("gameWindow.Весь экран"), QStringLiteral("steam"));
    // The game is listed first and no source key is stored, so the client's selection below cannot
    // come from list order or memory.
    m_capture.listed.windows = {kGame, kSteamLink};
    const auto reader = makeReader();
    reader->refreshSources();  // the client is chosen first
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("app:steamLink"));
    reader->setSelectedSourceID(QStringLiteral("screen"));
    EXPECT_EQ(m_defaults.stringValue(QStringLiteral("sourceKey")), QStringLiteral("Весь экран"));
    EXPECT_TRUE(m_profiles.switches.isEmpty());

    reader->setSelectedSourceID(QStringLiteral("21"));
    reader->setSelectedSourceID(QStringLiteral("21"));  // already current: no second switch
    EXPECT_EQ(m_profiles.switches, QStringList{QStringLiteral("witcher")});

    // This name is not in the profile list above. The list of switches is never cleared, so an
    // attempt to switch would show up as a second entry.
    m_defaults.setString(QStringLiteral("gameWindow.Witcher3"), QStringLiteral("deleted"));
    m_profiles.current = QStringLiteral("default");
    reader->setSelectedSourceID(QStringLiteral("21"));
    EXPECT_EQ(m_profiles.switches, QStringList{QStringLiteral("witcher")}) << "a profile that is gone is not chosen";

    // An id that is not listed is kept but remembers nothing.
    reader->setSelectedSourceID(QStringLiteral("999"));
    // The unknown id resolves to the screen entry, while the stored key stays at the last listed
    // choice, the game.
    EXPECT_EQ(reader->selectedSource().id, QStringLiteral("screen"));
    EXPECT_EQ(m_defaults.stringValue(QStringLiteral("sourceKey")), QStringLiteral("Witcher3"));
}

TEST_F(SubtitleReaderSourcesTest, AFailedListingKeepsTheListAndSaysWhy)
{
    m_capture.listed.windows = {kGame};
    const auto reader = makeReader();
    reader->refreshSources();
    // The second field is the text that reaches the status line; the third does not appear there.
    m_capture.listFailure = Failure{FailureKind::WaylandOnly, QStringLiteral("нужен X11"), QStringLiteral("capture: no X")};
    QSignalSpy access(reader.get(), &SubtitleReader::hasScreenAccessChanged);
    reader->refreshSources();
    EXPECT_EQ(reader->status(), QStringLiteral("нужен X11"));
    // The screen and the game are still there from the refresh that succeeded.
    EXPECT_EQ(reader->sources().size(), 2);
    // Without a list there is no picture either: the stage shows the screen access banner.
    EXPECT_FALSE(reader->hasScreenAccess());
    m_capture.listFailure.reset();
    reader->refreshSources();
    EXPECT_TRUE(reader->hasScreenAccess());
    // The spy starts after the first good refresh, so the two changes are access lost and access
    // regained.
    EXPECT_EQ(access.count(), 2);
}

TEST_F(SubtitleReaderSourcesTest, AChosenWindowThatClosesIsToldAndTheStageLetsGoOfItsLine)
{
    m_capture.listed.windows = {kGame};
    const auto reader = makeReader();
    reader->refreshSources();
    reader->setSelectedSourceID(QStringLiteral("21"));
    // Puts a line and a speaker on the stage, so that the checks after the window closes have
    // something to see cleared.
    reader->showVoicedLine(QStringLiteral("Где ты была?"), QStringLiteral("Марго"), Gender::Female);

    m_capture.listed.windows = {};
    reader->refreshSources();
    EXPECT_EQ(reader->selectedSource().id, QStringLiteral("screen"));
    EXPECT_EQ(reader->status(), QStringLiteral("Окно «Witcher3» закрылось — выберите окно с игрой"));
    EXPECT_TRUE(reader->translatedText().isEmpty()) << "the closed game's line stayed on the stage";
    EXPECT_FALSE(reader->currentSpeaker().has_value());

    // Refreshing again says nothing new; a window that is only not chosen says nothing.
    reader->setStatus(QStringLiteral("—"));
    reader->refreshSources();
    EXPECT_EQ(reader->status(), QStringLiteral("—"));
}

// Nothing is installed in the launcher here. One client only gets a message, while the other has a
// page that is opened instead; neither leaves a launch pending.
TEST_F(SubtitleReaderSourcesTest, LaunchingAMissingClientSaysSoOrOpensItsPage)
{
    const auto reader = makeReader();
    reader->launch(StreamingApp::RemotePlay);
    EXPECT_EQ(reader->status(), QStringLiteral("PS Remote Play не установлен."));
    EXPECT_FALSE(reader->launchingApp());
    reader->launch(QStringLiteral("steamLink"));
    // Fatal on purpose, since first() on an empty list is not allowed.
    ASSERT_EQ(m_launcher.opened.size(), 1);
    EXPECT_EQ(m_launcher.opened.first(), QUrl(QStringLiteral("https://flathub.org/apps/com.valvesoftware.SteamLink")));
    EXPECT_TRUE(reader->status().startsWith(QStringLiteral("Steam Link — страница")));
    EXPECT_TRUE(m_launcher.launched.isEmpty());
}

TEST_F(SubtitleReaderSourcesTest, LaunchedClientIsSelectedOnceItsWindowAppears)
{
    m_launcher.installed.insert(QStringLiteral("re.chiaki.Chiaki"), QStringLiteral("/apps/re.chiaki.Chiaki.desktop"));
    m_capture.listed.windows = {kGame};
    const auto reader = makeReader();
    QSignalSpy launching(reader.get(), &SubtitleReader::launchingAppChanged);
    // The hook runs before the listing is read and gets its number, counted from 1. No refresh
    // comes before the launch, so the first two looks miss the client and the third finds it.
    m_capture.beforeListing = [&](int call) {
        if (call == 3) m_capture.listed.windows = {kGame, kChiaki};
    };

    reader->launch(StreamingApp::RemotePlay);
    // These checks run before any wait: launch() sets the status and the pending client and starts
    // the program before it returns, and the search for the window goes on afterwards.
    EXPECT_EQ(reader->status(), QStringLiteral("Открываю PS Remote Play…"));
    EXPECT_EQ(reader->property("launchingApp").toString(), QStringLiteral("remotePlay"));
    EXPECT_EQ(m_launcher.launched, QStringList{QStringLiteral("/apps/re.chiaki.Chiaki.desktop")});
    ASSERT_TRUE(waitUntil([&] { return !reader->launchingApp(); }));
    // The search stops at the look that finds the window.
    EXPECT_EQ(m_capture.contentCalls(), 3);
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("app:remotePlay"));
    EXPECT_EQ(reader->status(), QStringLiteral("PS Remote Play открыт и выбран источником. Подключись к PS5 и нажми «Начать»."));
    EXPECT_EQ(m_previews, 1);
    // One change when the launch begins and one when it ends.
    EXPECT_EQ(launching.count(), 2);
}

TEST_F(SubtitleReaderSourcesTest, AClientLaunchedWhileReadingTakesTheReadingOver)
{
    m_launcher.installed.insert(QStringLiteral("re.chiaki.Chiaki"), QStringLiteral("/apps/re.chiaki.Chiaki.desktop"));
    m_capture.listed.windows = {kGame};
    m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}};
    const auto reader = makeReader();
    reader->refreshSources();
    reader->setSelectedSourceID(QStringLiteral("21"));
    reader->start();
    ASSERT_TRUE(reader->isRunning()) << reader->status().toStdString();
    ASSERT_TRUE(waitUntil([&] { return reader->status().startsWith(QStringLiteral("Читаю субтитры: Witcher3")); }));
    // Records the state at each change instead of counting. It is connected once reading runs, so
    // a restart must give exactly false, then true.
    QList<bool> running;
    QObject::connect(reader.get(), &SubtitleReader::isRunningChanged, reader.get(), [&] { running << reader->isRunning(); });
    // Ignores the call number, so the client is there from the next listing on.
    m_capture.beforeListing = [&](int) { m_capture.listed.windows = {kGame, kChiaki}; };

    reader->launch(StreamingApp::RemotePlay);
    ASSERT_TRUE(waitUntil([&] { return !reader->launchingApp(); }));
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("app:remotePlay"));
    EXPECT_EQ(running, (QList<bool>{false, true})) << "reading was not taken down and started again";
    EXPECT_TRUE(reader->isRunning());
    EXPECT_EQ(reader->status(), QStringLiteral("Источник переключён на PS Remote Play."));
    // The new run streams the client's window.
    EXPECT_TRUE(waitUntil([&] {
        const auto started = m_capture.started();
        return std::any_of(started.begin(), started.end(),
                           [](const FakeCaptureBackend::Started& s) { return s.running && s.target.windowID == 23u; });
    }));
}

TEST_F(SubtitleReaderSourcesTest, AClientWindowThatNeverAppearsEndsTheWaitAfterThirtyLooks)
{
    // Installed under a different id than the client's bundle, which launch() must also accept.
    m_launcher.installed.insert(QStringLiteral("steamlink"), QStringLiteral("/usr/share/applications/steamlink.desktop"));
    const auto reader = makeReader();
    reader->setSelectedSourceID(QStringLiteral("screen"));
    reader->launch(StreamingApp::SteamLink);
    ASSERT_TRUE(waitUntil([&] { return !reader->launchingApp(); }));
    // The list stays empty throughout, so each look fails and the wait gives up after the
    // thirtieth, leaving the earlier selection alone.
    EXPECT_EQ(m_capture.contentCalls(), 30);
    EXPECT_EQ(reader->status(), QStringLiteral("Steam Link открыт, но его окно не найдено. Разверни окно и нажми ↻."));
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("screen"));
}

TEST_F(SubtitleReaderSourcesTest, AClientThatFailsToStartIsReportedWithTheReason)
{
    m_launcher.installed.insert(QStringLiteral("com.grill.psplay.PXPlay"), QStringLiteral("/a/px.desktop"));
    m_launcher.launchFailure = Failure{FailureKind::NotFound, QStringLiteral("программа «px» не запускается"), QStringLiteral("x")};
    const auto reader = makeReader();
    reader->launch(StreamingApp::PxPlay);
    ASSERT_TRUE(waitUntil([&] { return !reader->launchingApp(); }));
    EXPECT_EQ(reader->status(), QStringLiteral("Не удалось открыть PXPlay: программа «px» не запускается"));
    // A failed start ends the launch at once, without a single look for a window.
    EXPECT_EQ(m_capture.contentCalls(), 0);
}

TEST_F(SubtitleReaderSourcesTest, CaptureStalledJoinsThePreviewsStallOnce)
{
    const auto reader = makeReader();
    // Fatal, because the test calls through this pointer below.
    ASSERT_TRUE(reader->live());
    ASSERT_TRUE(reader->subtitleStream());
    QSignalSpy changed(reader.get(), &SubtitleReader::captureStalledChanged);
    reader->live()->setStalled(true);
    EXPECT_TRUE(reader->captureStalled());
    EXPECT_TRUE(reader->property("captureStalled").toBool());
    reader->live()->setStalled(false);
    EXPECT_FALSE(reader->captureStalled());
    EXPECT_EQ(changed.count(), 2);
    // Built without the services argument, so there is no backend and live() is null.
    EXPECT_FALSE(SubtitleReader(m_defaults, m_clock, {QStringLiteral("tolveramin")}).live())
        << "no capture backend, no capture services";
}

}  // namespace
}  // namespace tolveramin
