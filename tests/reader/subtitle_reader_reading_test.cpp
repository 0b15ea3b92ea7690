// The hub's start, stop, mode change, automatic start and automatic pause, with capture,
// recognition and every service of reading in memory and time on a fake clock.
#include "reader/subtitle_reader.h"

#include "core/user_defaults.h"
#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_global_hot_keys.h"
#include "fakes/fake_reading_services.h"
#include "fakes/fake_sleeper.h"
#include "fakes/fake_zone_reader.h"
#include "reader/capture_errors.h"
#include "reader/live_preview.h"
#include "reader/missing_subtitles_hint.h"
#include "reader/scan_loop.h"
#include "reader/subtitle_stream.h"
#include "reader/watchdog.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Drives the reader's start, stop, pauses and requests by hand, with no real desktop and no real
// waiting. A test arranges the listed windows and the settings, selects a source, calls start(),
// then alternates between moving the fake clock and running single steps of the scan loop. The
// outcome is read from the reader's status and flags, from the streams the capture backend
// recorded, and from one call log shared by the fake services, which makes the order across
// services comparable. This helper builds the windows for the listing.
CaptureWindow window(quint32 id, QString app, QString title, std::optional<QString> bundle, qint64 pid = 0)
{
    CaptureWindow w;
    w.windowID = id;
    w.appName = std::move(app);
    w.title = std::move(title);
    w.bundleID = std::move(bundle);
    w.pid = pid;
    w.frame = QRect(0, 0, 1280, 720);
    return w;
}

// The process ID is what the sound is asked for by: it comes back as "audio.start 4242" in the
// call log.
const CaptureWindow kGame = window(21, QStringLiteral("Witcher3"), QStringLiteral("The Witcher 3"), QStringLiteral("Witcher3"), 4242);
// A streaming client. Tests select it as "app:steamLink" and not by its window ID, so the
// selection belongs to the application and not to one window.
const CaptureWindow kSteamLink =
    window(22, QStringLiteral("Steam Link"), QStringLiteral("Steam Link"), QStringLiteral("com.valvesoftware.SteamLink"), 77);
// The other client, selected as "app:remotePlay" and shown in the status as PS Remote Play. Unlike
// Steam Link it is tied to a console that can leave the network.
const CaptureWindow kChiaki = window(23, QStringLiteral("chiaki"), QStringLiteral("Chiaki | Stream"), QStringLiteral("re.chiaki.Chiaki"), 78);

// Fixture that holds all the fakes and builds the reader on first use. One game window on one
// display is listed by default.
class SubtitleReaderReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}};
        m_capture.listed.windows = {kGame};
    }

    // Builds the reader at the first call, so a test can arrange the fakes and the saved defaults
    // beforehand. After m_reader.reset() the next call makes a fresh one over the same clock,
    // defaults and fakes, which keep what earlier cases did to them.
    SubtitleReader& reader()
    {
        if (!m_reader) {
            ReaderServices services;
            services.capture = &m_capture;
            services.reading = m_fakes.services();
            // This and the zone reader are set after services() has filled the reading part, which
            // would otherwise overwrite them.
            services.reading.sleeper = &m_sleeper;
            services.reading.zoneReader = &m_zones;
            services.hotKeys = &m_hotKeys;
            // Asked anew at each call, so a test can flip m_hotKeysWanted on a live reader.
            services.hotKeysWanted = [this] { return m_hotKeysWanted; };
            // Stands in for the settings: the result is stored in m_language, where the shortcut
            // test reads it.
            services.nextDubLanguage = [this] { m_language = nextDubLanguage(m_language); };
            m_reader = std::make_unique<SubtitleReader>(m_defaults, m_clock, QStringList{QStringLiteral("tolveramin")},
                                                        services);
        }
        return *m_reader;
    }

    // Lists the sources and selects one.
    void select(const QString& id)
    {
        // The list has to be filled first, because the selection refers to what is in it.
        reader().refreshSources();
        reader().setSelectedSourceID(id);
    }

    // Runs one step of the scan loop to its end and returns how it ended. waitFor keeps an event
    // loop turning until the coroutine is done, so the test itself needs none.
    ScanLoop::StepEnd step() { return QCoro::waitFor(reader().scanLoop().step()); }

    // The subtitle streams started so far (the live preview streams too).
    QList<FakeCaptureBackend::Started> subtitleStreams() const
    {
        QList<FakeCaptureBackend::Started> streams;
        // The streams are told apart by the name of their thread, which the subtitle stream
        // defines.
        for (const FakeCaptureBackend::Started& s : m_capture.started())
            if (s.settings.threadName == QLatin1String(SubtitleStream::kThreadName)) streams << s;
        return streams;
    }
    // Counts running streams and not started ones, since the backend keeps a record of a stream
    // after it has stopped.
    int runningSubtitleStreams() const
    {
        int n = 0;
        for (const FakeCaptureBackend::Started& s : subtitleStreams()) n += s.running ? 1 : 0;
        return n;
    }

    // The order of the members matters: m_defaults takes its path from m_dir, m_sleeper is built
    // on m_clock, and m_reader comes last so that it is destroyed before the fakes it points to.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.path() + QStringLiteral("/defaults.json")};
    FakeClock m_clock;
    FakeSleeper m_sleeper{m_clock};
    FakeCaptureBackend m_capture;
    FakeZoneReader m_zones;
    FakeReading m_fakes;
    FakeGlobalHotKeys m_hotKeys;
    bool m_hotKeysWanted = true;
    DubLanguage m_language = DubLanguage::Russian;
    std::unique_ptr<SubtitleReader> m_reader;
};

TEST_F(SubtitleReaderReadingTest, StartOnAGameWindowPreparesItThenStartsItsSoundAndTheLoop)
{
    select(QStringLiteral("21"));
    QSignalSpy running(&reader(), &SubtitleReader::isRunningChanged);
    // These fakes answer at once, so the whole start has run by the time the call returns and can
    // be judged without turning the event loop.
    reader().start();

    EXPECT_TRUE(reader().isRunning());
    EXPECT_EQ(running.count(), 1);
    EXPECT_EQ(reader().pipeline(), Pipeline::Watching);
    EXPECT_EQ(reader().status(), QStringLiteral("Читаю субтитры: Witcher3 — The Witcher 3"));
    const QStringList expected{QStringLiteral("voicing.startReading"), QStringLiteral("journal.begin Witcher3 — The Witcher 3"),
                               QStringLiteral("pitch.route on"), QStringLiteral("voicePrints.load"),
                               QStringLiteral("local.start 4bit"), QStringLiteral("audio.start 4242")};
    // The whole log is compared, so a missing, extra or reordered call fails. The game's sound
    // comes last, after the journal, the voices and the local engine.
    EXPECT_EQ(m_fakes.log.calls, expected);
    EXPECT_TRUE(reader().scanLoop().looping());
    EXPECT_TRUE(reader().watchdog().watching());

    // A second start while running changes nothing: no second journal session.
    reader().start();
    EXPECT_EQ(m_fakes.log.calls.count(QStringLiteral("journal.begin Witcher3 — The Witcher 3")), 1);
}

TEST_F(SubtitleReaderReadingTest, OnlyTheLocalProviderStartsTheLocalEngine)
{
    m_fakes.settings.local = false;
    select(QStringLiteral("21"));
    reader().start();
    // The calls are joined into one text because the entry carries an argument after its name, and
    // has() with the bare name might not find it.
    EXPECT_FALSE(m_fakes.log.calls.join('\n').contains(QStringLiteral("local.start")));
}

// A client's window can be open before it streams, so the loop starts at once and the sound is
// left to later steps.
TEST_F(SubtitleReaderReadingTest, AStreamingClientStartsTheLoopAndWaitsWithItsSound)
{
    m_fakes.settings.autoPauseOn = false;  // the picture stands still while the clock moves
    m_capture.listed.windows = {kGame, kSteamLink};
    select(QStringLiteral("app:steamLink"));
    reader().start();
    EXPECT_TRUE(reader().scanLoop().looping());
    // The sound must not be taken directly at the start, as it is for a plain game window.
    EXPECT_FALSE(m_fakes.log.calls.join('\n').contains(QStringLiteral("audio.start 77")));

    // The client's window settles for 8 s before its sound is asked for.
    step();
    // Still under the 8 s, so this step must not ask. The 0.6 s added below brings the time to 8.1
    // s.
    m_clock.advance(7.5);
    step();
    EXPECT_FALSE(m_fakes.log.has(QStringLiteral("audio.startWhenStreaming 77")));
    m_clock.advance(0.6);
    // Then each step asks for the sound until it is attached, then no more.
    step();
    EXPECT_TRUE(m_fakes.log.has(QStringLiteral("audio.startWhenStreaming 77")));
    // From here on the fake attaches when asked. The next step asks once more and succeeds, and
    // the one after it must leave the count unchanged.
    m_fakes.audio.attachWhenStreaming = true;
    step();
    const qsizetype asked = m_fakes.log.calls.count(QStringLiteral("audio.startWhenStreaming 77"));
    step();
    EXPECT_EQ(m_fakes.log.calls.count(QStringLiteral("audio.startWhenStreaming 77")), asked);
}

// The sound is attached from the loop, long after start() has returned, so its failure has to find
// its own way to the status line.
TEST_F(SubtitleReaderReadingTest, ALateFailureToTakeAClientsSoundIsShownInTheStatus)
{
    m_fakes.settings.autoPauseOn = false;
    m_capture.listed.windows = {kGame, kSteamLink};
    select(QStringLiteral("app:steamLink"));
    reader().start();
    m_fakes.audio.attachWhenStreaming = true;
    // Attaching and failing are both set: the fake reports the attempt as over and hands back this
    // failure with it.
    m_fakes.audio.attachFailure = Failure{FailureKind::Unknown, QStringLiteral("Субтитры читаются, но звук игры не приглушается: нет."),
                                          QStringLiteral("ducking FAIL")};
    // This is the first step after the start, so the 8 s are counted from the start and not from a
    // first step.
    m_clock.advance(8.1);
    step();
    EXPECT_EQ(reader().status(), QStringLiteral("Субтитры читаются, но звук игры не приглушается: нет."));
}

struct StartFailure {
    const char* name;
    // Applied after the source has been selected from a list in good order, so that the failure
    // meets start() and not the selection.
    std::function<void(FakeCaptureBackend&)> arrange;
    QString status;
};

// Each case breaks the listing in one way and expects its own status text, while the state left
// behind has to be the same for all of them.
TEST_F(SubtitleReaderReadingTest, AFailedStartTellsWhyAndIsTakenDownLikeAStop)
{
    const std::vector<StartFailure> cases{
        {"window closed", [](FakeCaptureBackend& c) { c.listed.windows.clear(); }, CaptureErrors::kWindowGoneText},
        {"no display", [](FakeCaptureBackend& c) { c.listed.displays.clear(); }, QStringLiteral("Не удалось определить экран.")},
        {"Wayland-only session",
         [](FakeCaptureBackend& c) {
             c.listFailure = Failure{FailureKind::WaylandOnly, QStringLiteral("только Wayland"), QStringLiteral("capture: no X")};
         },
         CaptureErrors::kNoCaptureAccessText},
        // Not a question of access: its own text is shown, not "no access".
        {"display server gone",
         [](FakeCaptureBackend& c) {
             c.listFailure = Failure{FailureKind::ServiceUnreachable, QStringLiteral("Графический сервер не отвечает."),
                                     QStringLiteral("capture: X server gone")};
         },
         QStringLiteral("Графический сервер не отвечает.")},
    };
    for (const StartFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh reader, an empty log and a listing in good order for each case; the listFailure
        // of one would otherwise reach the selection of the next.
        m_reader.reset();
        m_fakes.log.calls.clear();
        m_capture.listFailure.reset();
        m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}};
        m_capture.listed.windows = {kGame};
        select(QStringLiteral("21"));
        c.arrange(m_capture);
        reader().start();
        EXPECT_FALSE(reader().isRunning());
        EXPECT_EQ(reader().status(), c.status);
        EXPECT_EQ(reader().pipeline(), Pipeline::Idle);
        // The journal is closed although reading never came to run, and no sound was taken on the
        // way.
        EXPECT_TRUE(m_fakes.log.has(QStringLiteral("journal.end")));
        EXPECT_FALSE(m_fakes.log.calls.join('\n').contains(QStringLiteral("audio.start")));
        EXPECT_FALSE(reader().scanLoop().looping());
    }
}

// Builds up a running state with a stream, a dub recording and a shown line, then checks that one
// stop() takes all of it down in a fixed order.
TEST_F(SubtitleReaderReadingTest, StopTearsEverythingDownAndFinishesADubRecording)
{
    select(QStringLiteral("21"));
    reader().start();
    // The subtitle stream is opened by a step and not by start(), so one has to run before there
    // is a stream to stop.
    step();
    ASSERT_EQ(runningSubtitleStreams(), 1);
    // Cleared so that the comparison below sees the calls of the stop alone.
    m_fakes.log.calls.clear();
    m_fakes.dub.recording = true;
    m_fakes.dub.finished = {12.4, true};
    QSignalSpy dubReady(&reader(), &SubtitleReader::dubTrackReadyChanged);
    // Puts a text and a speaker on the stage, so that finding both gone afterwards means
    // something.
    reader().showVoicedLine(QStringLiteral("Где ты была?"), QStringLiteral("Марго"), Gender::Female);

    reader().stop();
    // The dub is finished first, before speech and sound are stopped. The pending voice designs
    // run last, after everything else has been let go.
    const QStringList expected{QStringLiteral("dub.finish"),   QStringLiteral("speech.stop"),
                               QStringLiteral("audio.stop"),   QStringLiteral("video.stop"),
                               QStringLiteral("pitch.route off"), QStringLiteral("voicing.stop"),
                               QStringLiteral("journal.end"),  QStringLiteral("pitch.stop"),
                               QStringLiteral("voicing.runPendingDesigns")};
    EXPECT_EQ(m_fakes.log.calls, expected);
    EXPECT_FALSE(reader().isRunning());
    EXPECT_TRUE(reader().dubTrackReady());
    EXPECT_EQ(dubReady.count(), 1);
    EXPECT_EQ(reader().status(), QStringLiteral("Остановлено."));
    EXPECT_EQ(reader().pipeline(), Pipeline::Idle);
    // The stage lets go of the last line: it would cover the game's subtitle in the editor.
    EXPECT_TRUE(reader().translatedText().isEmpty());
    EXPECT_FALSE(reader().currentSpeaker().has_value());
    EXPECT_EQ(runningSubtitleStreams(), 0);
    EXPECT_FALSE(reader().scanLoop().looping());
    EXPECT_FALSE(reader().watchdog().watching());

    // Stopping again only says so: nothing was recording.
    m_fakes.log.calls.clear();
    // Overwrites the status, so that the text found after the second stop must have been set by
    // that stop.
    reader().setStatus(QStringLiteral("—"));
    reader().stop();
    EXPECT_FALSE(m_fakes.log.has(QStringLiteral("dub.finish")));
    EXPECT_EQ(reader().status(), QStringLiteral("Остановлено."));
}

TEST_F(SubtitleReaderReadingTest, AStopDuringTheStartWinsOverIt)
{
    select(QStringLiteral("21"));
    // Makes the fake suspend inside its start, which leaves the reader's own start halfway and
    // gives stop() something to interrupt.
    m_fakes.audio.yieldOnStart = true;
    reader().start();
    // Proves that the start got as far as the sound and is waiting there when the stop comes.
    ASSERT_TRUE(m_fakes.log.has(QStringLiteral("audio.start 4242")));
    reader().stop();
    // The audio start ends on the next turn of the event loop; the start task then ends too.
    QCoreApplication::processEvents();
    // The resumed start must notice that it was stopped. If it carried on, it would start the loop
    // after the stop and replace the status.
    EXPECT_FALSE(reader().scanLoop().looping());
    EXPECT_FALSE(reader().isRunning());
    EXPECT_EQ(reader().status(), QStringLiteral("Остановлено."));
}

TEST_F(SubtitleReaderReadingTest, AStartRightAfterAStopKeepsItsNewStream)
{
    select(QStringLiteral("21"));
    reader().start();
    step();
    reader().stop();
    reader().start();
    step();
    // The old stream is gone and nothing late ends the new one.
    const QList<FakeCaptureBackend::Started> started = subtitleStreams();
    // One stream for each start. If the stop of the first were carried out late against whatever
    // stream is current, the second one would be found not running.
    ASSERT_EQ(started.size(), 2);
    EXPECT_FALSE(started[0].running);
    EXPECT_TRUE(started[1].running);
}

// One change of mode: the listed windows, the source selected before it, and the source expected
// after it.
struct ModeCase {
    const char* name;
    bool video;
    QList<CaptureWindow> windows;
    QString selected;
    QString expected;
};

// A streaming client is a game source, so game mode prefers it and video mode moves away from it.
// A plain window is kept in video mode, and a client that is already selected is kept in game
// mode.
TEST_F(SubtitleReaderReadingTest, AModeChangeMovesTheSelectionAndPrompts)
{
    const CaptureWindow browser = window(30, QStringLiteral("Firefox"), QStringLiteral("Видео"), QStringLiteral("firefox"));
    const std::vector<ModeCase> cases{
        {"game mode takes the client", false, {kGame, kSteamLink}, QStringLiteral("21"), QStringLiteral("app:steamLink")},
        {"game mode keeps a client", false, {kChiaki, kSteamLink}, QStringLiteral("app:remotePlay"), QStringLiteral("app:remotePlay")},
        {"video mode leaves the client for a window", true, {kSteamLink, browser}, QStringLiteral("app:steamLink"), QStringLiteral("30")},
        {"video mode without a window takes the screen", true, {kSteamLink}, QStringLiteral("app:steamLink"), QStringLiteral("screen")},
        {"video mode keeps a plain window", true, {kSteamLink, browser, kGame}, QStringLiteral("21"), QStringLiteral("21")},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_reader.reset();
        m_capture.listed.windows = c.windows;
        // Each case selects its source in game mode. The cases that stay in game mode send the
        // notice with the setting unchanged.
        m_fakes.settings.video = false;
        select(c.selected);
        // Makes sure the starting point was reached; otherwise the expected source might be there
        // for another reason.
        ASSERT_EQ(reader().selectedSourceID(), c.selected);
        // The setting changes before the reader is told, because the reader looks up the mode
        // while it handles the notice.
        m_fakes.settings.video = c.video;
        reader().appModeChanged();
        EXPECT_EQ(reader().selectedSourceID(), c.expected);
        EXPECT_EQ(reader().status(), c.video ? QStringLiteral("Выберите окно с видео и нажмите «Начать».")
                                             : QStringLiteral("Выбери окно игры и нажми «Начать»."));
    }
}

// One tick of the automatic start: the time it runs at and whether reading runs after it.
struct Tick {
    // Seconds from the beginning of the case, not from the tick before it.
    double at;
    bool running;
};

struct AutoStartCase {
    const char* name;
    std::function<void(FakeReading&)> arrange;
    std::vector<Tick> ticks;
};

// The client is first seen at the tick at 0, and reading starts at the first tick at least 6 s
// later. The other cases run past that time too, so what holds them back is the rule they name and
// not the wait.
TEST_F(SubtitleReaderReadingTest, TheAutomaticStartWaitsSixSecondsForTheClientAndHonoursItsRules)
{
    const std::vector<AutoStartCase> cases{
        {"starts 6 s after the first sight", [](FakeReading&) {}, {{0, false}, {3, false}, {5.9, false}, {6, true}}},
        {"off in the settings", [](FakeReading& f) { f.settings.autoStartOn = false; }, {{0, false}, {6, false}, {12, false}}},
        {"not in video mode", [](FakeReading& f) { f.settings.video = true; }, {{0, false}, {9, false}}},
        {"not while the console is lost", [](FakeReading& f) { f.console.lost = true; }, {{0, false}, {7, false}}},
    };
    for (const AutoStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_reader.reset();
        // Settings and console state are put back because the fakes outlive the reader and would
        // carry one case's change into the next.
        m_fakes.settings = PlainReadingSettings();
        m_fakes.console.lost = false;
        m_capture.listed.windows = {kGame, kChiaki};
        // The remembered source is saved before the reader exists, since reader() builds it at the
        // first tick.
        m_defaults.setString(QStringLiteral("sourceKey"), QStringLiteral("re.chiaki.Chiaki"));
        c.arrange(m_fakes);
        const SteadyTime zero = m_clock.now();
        for (const Tick& t : c.ticks) {
            // Moves the clock by the difference to the wanted time. The first case's ticks at 0,
            // 3, 5.9 and 6 advance it by 0, 3, 2.9 and 0.1 s.
            m_clock.advance(secondsBetween(m_clock.now(), zero + fromSeconds(t.at)));
            reader().autoStartTick();
            EXPECT_EQ(reader().isRunning(), t.running) << "tick at " << t.at;
        }
        reader().stop();
    }
}

TEST_F(SubtitleReaderReadingTest, AManualStopHoldsTheAutomaticStartUntilTheClientWindowWasGone)
{
    m_capture.listed.windows = {kGame, kChiaki};
    m_defaults.setString(QStringLiteral("sourceKey"), QStringLiteral("re.chiaki.Chiaki"));
    // The first sight of the client starts the wait; the tick 6 s later ends it.
    reader().autoStartTick();
    m_clock.advance(6);
    reader().autoStartTick();
    ASSERT_TRUE(reader().isRunning());

    reader().toggle();  // the user stops by hand
    ASSERT_FALSE(reader().isRunning());
    // The stage is not shown: no live picture that could stand still holds the start back.
    reader().live()->stop();
    // Longer than the 6 s wait, so reading stays off because of the manual stop and not because
    // the time is short.
    m_clock.advance(10);
    reader().autoStartTick();
    EXPECT_FALSE(reader().isRunning());

    // The hold is lifted by a tick that sees no client window; a window that closed and came back
    // between two ticks would not be noticed here.
    m_capture.listed.windows = {kGame};  // the client window closes for one tick
    reader().autoStartTick();
    m_capture.listed.windows = {kGame, kChiaki};
    // The returned window counts as a first sight, so this tick begins a new wait of 6 s and
    // doesn't start reading yet.
    reader().autoStartTick();
    EXPECT_FALSE(reader().isRunning());
    m_clock.advance(6);
    reader().autoStartTick();
    EXPECT_TRUE(reader().isRunning());
}

// Reads the reason directly, with no step and no start. The lost console matters to the client
// that plays from it, and neither to a plain window nor to Steam Link under the same condition.
TEST_F(SubtitleReaderReadingTest, AutoPauseReasons)
{
    struct Case {
        const char* name;
        QList<CaptureWindow> windows;
        QString selected;
        std::function<void(FakeReading&)> arrange;
        std::optional<QString> reason;
    };
    const std::vector<Case> cases{
        {"a plain game window never pauses", {kGame}, QStringLiteral("21"), [](FakeReading& f) { f.console.lost = true; }, std::nullopt},
        {"the console left the network", {kChiaki}, QStringLiteral("app:remotePlay"),
         [](FakeReading& f) { f.console.lost = true; }, QStringLiteral("PS5 пропала из сети — жду, когда вернётся")},
        {"Steam Link has no console", {kSteamLink}, QStringLiteral("app:steamLink"),
         [](FakeReading& f) { f.console.lost = true; }, std::nullopt},
        {"a client that streams", {kChiaki}, QStringLiteral("app:remotePlay"), [](FakeReading&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_reader.reset();
        m_fakes.console.lost = false;
        m_capture.listed.windows = c.windows;
        select(c.selected);
        // Applied after the selection, so a lost console meets a source that is already chosen.
        c.arrange(m_fakes);
        EXPECT_EQ(reader().autoPauseReason(), c.reason);
    }
}

TEST_F(SubtitleReaderReadingTest, AClientWindowThatGoesAwayPausesReadingUntilItIsBack)
{
    m_capture.listed.windows = {kChiaki};
    select(QStringLiteral("app:remotePlay"));
    reader().start();
    // Opens the stream that the pause must later close.
    step();

    m_capture.listed.windows.clear();
    m_clock.advance(6);
    // With the window out of the list for 6 s the step ends as a pause. Reading itself isn't
    // stopped, and further steps look for the window.
    EXPECT_EQ(step(), ScanLoop::StepEnd::Paused);
    const QString reason = QStringLiteral("трансляция прервалась — жду переподключения");
    EXPECT_EQ(reader().autoPaused(), reason);
    EXPECT_EQ(reader().status(), QStringLiteral("Пауза: ") + reason);
    EXPECT_EQ(reader().autoPauseReason(), reason);
    // The stream of the lost window is stopped, to be started afresh after the pause.
    EXPECT_EQ(runningSubtitleStreams(), 0);

    // While paused the window is looked for every 1.5 s.
    const CaptureWindow back = window(31, QStringLiteral("chiaki"), QStringLiteral("Chiaki | Stream"), QStringLiteral("re.chiaki.Chiaki"), 78);
    m_capture.listed.windows = {back};
    // Just over the 1.5 s between two looks; a shorter advance could fall before the next one.
    m_clock.advance(1.6);
    EXPECT_NE(step(), ScanLoop::StepEnd::Paused);
    EXPECT_EQ(reader().autoPaused(), std::nullopt);
    EXPECT_EQ(reader().status(), QStringLiteral("Читаю субтитры: PS Remote Play"));
    EXPECT_EQ(runningSubtitleStreams(), 1);
    // The new stream has to aim at the new window, not at the ID remembered from before the pause.
    EXPECT_EQ(subtitleStreams().last().target.windowID, 31u);
}

TEST_F(SubtitleReaderReadingTest, AMinimisedClientWindowPausesReadingUntilItIsShownAgain)
{
    m_capture.listed.windows = {kChiaki};
    select(QStringLiteral("app:remotePlay"));
    reader().start();
    step();
    ASSERT_EQ(runningSubtitleStreams(), 1);

    // The window stays in the list and is merely off screen, so the reason is a different one from
    // that of a window that went away.
    m_capture.listed.windows[0].onScreen = false;
    m_clock.advance(6);
    EXPECT_EQ(step(), ScanLoop::StepEnd::Paused);
    const QString reason = QStringLiteral("окно PS Remote Play свёрнуто или скрыто");
    EXPECT_EQ(reader().autoPaused(), reason);
    EXPECT_EQ(reader().status(), QStringLiteral("Пауза: ") + reason);
    EXPECT_EQ(runningSubtitleStreams(), 0);

    // Shown again, the window is no reason to pause any more (on this fake clock the picture
    // has stood still meanwhile, which is a pause of its own).
    m_capture.listed.windows[0].onScreen = true;
    m_clock.advance(1.6);
    step();
    // Checks that this reason is gone and nothing more, since another pause may have taken its
    // place.
    EXPECT_NE(reader().autoPaused(), reason);
}

// The whole screen read while its stream gives nothing at all, not even the idle frames of an
// unchanged picture: after half a minute the stage's stall panel and the status say so, and
// the first frame takes both back. An unchanged screen is never taken for that.
TEST_F(SubtitleReaderReadingTest, AWholeScreenThatGivesNoFramesIsToldButAnUnchangedOneIsNot)
{
    const QString silent = QStringLiteral(
        "Картинка не приходит — читать нечего. Нажмите «Починить захват» или выберите другой источник.");
    for (const bool unchanged : {true, false}) {
        SCOPED_TRACE(unchanged ? "unchanged screen" : "silent stream");
        m_reader.reset();
        select(QStringLiteral("screen"));
        reader().start();
        // The status of normal reading is kept, both as what an unchanged screen must go on
        // showing and as what a stalled one must return to.
        const QString reading = reader().status();
        ASSERT_TRUE(reading.startsWith(QStringLiteral("Читаю субтитры: "))) << reading.toStdString();
        // Ninety steps half a second apart are 45 s, enough to pass the half minute.
        for (int i = 0; i < 90; ++i) {
            // There is no stream before the first step, and a stream may be replaced on the way,
            // so the frame goes to the latest one while it runs.
            if (unchanged && !subtitleStreams().isEmpty() && subtitleStreams().last().running)
                subtitleStreams().last().sink->frameArrived(FrameStatus::Idle, QImage());
            step();
            m_clock.advance(0.5);
        }
        EXPECT_EQ(reader().captureStalled(), !unchanged);
        EXPECT_EQ(reader().status(), unchanged ? reading : silent);
        if (unchanged) continue;
        // A frame comes back.
        subtitleStreams().last().sink->frameArrived(FrameStatus::Idle, QImage());
        // The frame by itself only reaches the sink; the next step notices it and takes the
        // message back.
        step();
        EXPECT_FALSE(reader().captureStalled());
        EXPECT_EQ(reader().status(), reading);
        reader().stop();
    }
}

TEST_F(SubtitleReaderReadingTest, RelaunchQuitsOnlyOnceTheNewInstanceStarted)
{
    // An instance that fails to start must not cost the user the running one: the attempt is
    // counted, but the program doesn't quit.
    m_fakes.instanceStarts = false;
    reader().relaunch();
    EXPECT_EQ(m_fakes.instancesStarted, 1);
    EXPECT_EQ(m_fakes.quits, 0);
    m_fakes.instanceStarts = true;
    reader().relaunch();
    EXPECT_EQ(m_fakes.quits, 1);

    reader().openScreenSettings();
    EXPECT_TRUE(reader().status().contains(QStringLiteral("X11")));
}

// The transcript's and the mini view's requests as QML sends them: rows of `history` with a
// null speaker, raw gender values.
TEST_F(SubtitleReaderReadingTest, ReplayFixAndSkipReachVoicingAndTheSpeakingEngine)
{
    SubtitleLine first;
    first.id = QUuid::createUuid();
    first.translated = QStringLiteral("Где ты была?");
    first.gender = Gender::Female;
    first.speaker = QStringLiteral("Марго");
    // A copy with the same gender. It gets an ID of its own, because corrections are matched to
    // lines by ID, and loses its speaker to cover the null case.
    SubtitleLine second = first;
    second.id = QUuid::createUuid();
    second.translated = QStringLiteral("Дома.");
    second.speaker.reset();
    reader().addToHistory(first);
    reader().addToHistory(second);
    // Read through the property by name, as QML does, so the test covers the form in which the
    // rows are handed out. The newest line comes first.
    const QVariantList rows = reader().property("history").toList();
    ASSERT_EQ(rows.size(), 2);

    for (const QVariant& row : rows) {
        const QVariantMap r = row.toMap();
        reader().replay(r.value(QStringLiteral("translated")).toString(), r.value(QStringLiteral("gender")).toString(),
                        r.value(QStringLiteral("speaker")));
    }
    // A gender text that isn't a known raw value is passed on as unknown, and the line is still
    // spoken.
    reader().replay(QStringLiteral("Кто здесь?"), QStringLiteral("nonsense"), QVariant());
    reader().replay(QString(), QStringLiteral("male"), QVariant());  // nothing to say
    // Each entry is text, gender and speaker, with a dash for no speaker. The empty text from the
    // last call has left no entry.
    EXPECT_EQ(m_fakes.voicing.replayed, (QStringList{QStringLiteral("Дома.|female|-"), QStringLiteral("Где ты была?|female|Марго"),
                                                     QStringLiteral("Кто здесь?|unknown|-")}));

    // The last row is the oldest line, the one with a speaker. The blanks around the new text are
    // trimmed before it is passed on.
    reader().applyFix(rows.last(), QStringLiteral("  Где ты была всю ночь?  "));
    QVariantMap gone = rows.first().toMap();
    // A fresh ID matches no line, so the correction is dropped even though the rest of the row is
    // that of a real one.
    gone.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    reader().applyFix(gone, QStringLiteral("Ничего"));  // no longer in the transcript
    EXPECT_EQ(m_fakes.voicing.fixed, QStringList{QStringLiteral("Где ты была? → Где ты была всю ночь?")});

    reader().skipLine();
    EXPECT_TRUE(m_fakes.log.calls.contains(QStringLiteral("speech.skipCurrent")));
}

TEST_F(SubtitleReaderReadingTest, TheShortcutsFollowTheirSettingAndCarryOutTheirCommands)
{
    reader().updateHotKeys();
    ASSERT_TRUE(m_hotKeys.enabled());
    m_hotKeys.press(1);  // an empty transcript: nothing to replay
    EXPECT_TRUE(m_fakes.voicing.replayed.isEmpty());

    SubtitleLine line;
    line.id = QUuid::createUuid();
    line.translated = QStringLiteral("Бежим к машине.");
    line.gender = Gender::Male;
    line.speaker = QStringLiteral("Борис");
    reader().addToHistory(line);
    m_hotKeys.press(1);
    // Shortcut 1 repeats the latest line with its own gender and speaker.
    EXPECT_EQ(m_fakes.voicing.replayed, QStringList{QStringLiteral("Бежим к машине.|male|Борис")});
    m_hotKeys.press(2);
    EXPECT_TRUE(m_fakes.log.calls.contains(QStringLiteral("speech.skipCurrent")));

    const std::array<DubLanguage, 4> order{DubLanguage::Ukrainian, DubLanguage::Spanish, DubLanguage::Portuguese,
                                           DubLanguage::Russian};
    // The language starts as Russian and the fourth press brings it back there, so the loop goes
    // once round the whole circle.
    for (const DubLanguage expected : order) {
        m_hotKeys.press(4);
        EXPECT_EQ(m_language, expected);
    }
    m_hotKeys.press(9);  // no such shortcut

    QFile log(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/TOLVERAMIN/diagnostics.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // The line break belongs to the searched text, so a longer number that begins with the same
    // digit would not be counted.
    EXPECT_EQ(written.count(QStringLiteral("hotkey 4\n")), 4);
    // Two, because the press on the empty transcript is logged as well, although it had nothing to
    // replay.
    EXPECT_EQ(written.count(QStringLiteral("hotkey 1\n")), 2);
    EXPECT_TRUE(written.contains(QStringLiteral("hotkey 9\n")));

    // Off, then on again: registered anew.
    m_hotKeysWanted = false;
    reader().updateHotKeys();
    EXPECT_FALSE(m_hotKeys.enabled());
    m_hotKeysWanted = true;
    reader().updateHotKeys();
    EXPECT_TRUE(m_hotKeys.enabled());
    // Once at the beginning and once after being switched off; the switch-off in between doesn't
    // count.
    EXPECT_EQ(m_hotKeys.enables, 2);
}

// The pause shortcut is the manual stop and start (whose hold of the automatic start is tested
// above).
TEST_F(SubtitleReaderReadingTest, ThePauseShortcutStopsReadingAndStartsItAgain)
{
    select(QStringLiteral("21"));
    // Registers the shortcuts; the presses below depend on it.
    reader().updateHotKeys();
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    // The same key does both: it stops while reading runs and starts when it doesn't. The source
    // stays selected in between, so the second press needs no new choice.
    m_hotKeys.press(3);
    EXPECT_FALSE(reader().isRunning());
    m_hotKeys.press(3);
    EXPECT_TRUE(reader().isRunning());
    reader().stop();
}

// A browser caption is taken only while video mode reads, as a phrase from the browser
// timed from the video's start; it is written to the log.
TEST_F(SubtitleReaderReadingTest, BrowserCaptionsBecomeVideoPhrasesOnlyWhileVideoModeReads)
{
    const QString caption = QStringLiteral("Hello there, my old friend");  // 26 characters
    // Sent before any start and again during game mode. Neither may leave a phrase, which is
    // checked once after both.
    reader().browserCaption(caption);
    select(QStringLiteral("21"));
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    reader().browserCaption(caption);
    EXPECT_TRUE(m_fakes.voicing.videoPhrases.isEmpty()) << "stopped, then game mode: dropped";
    reader().stop();

    m_fakes.settings.video = true;
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    // The phrase's start is the time since the video start, so these 3 s are what it must show.
    m_clock.advance(3);
    reader().browserCaption(caption);
    reader().browserCaption(QStringLiteral("Hi"));
    ASSERT_EQ(m_fakes.voicing.videoPhrases.size(), 2);
    const VideoPhrase& phrase = m_fakes.voicing.videoPhrases[0];
    EXPECT_EQ(phrase.text, caption);
    EXPECT_TRUE(phrase.fromBrowser);
    EXPECT_FALSE(phrase.continues);
    EXPECT_FALSE(phrase.language.has_value());
    EXPECT_DOUBLE_EQ(phrase.start, 3.0);
    // The end comes from the length at 14 characters a second: 26 / 14 is about 1.86 s, so the
    // phrase ends near 4.86.
    EXPECT_DOUBLE_EQ(phrase.end, 3.0 + 26.0 / 14.0);
    // Two characters would last about 0.14 s, so the lower limit of 1.2 s applies.
    EXPECT_DOUBLE_EQ(m_fakes.voicing.videoPhrases[1].end, 3.0 + 1.2) << "short captions last 1.2 s";
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("data/TOLVERAMIN/diagnostics.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("browser caption: Hello there, my old friend"));
    reader().stop();
}

// Heard phrases yield to browser captions for 15 s after each caption; captions last the
// larger of their length at 14 characters a second and 1.2 s.
TEST_F(SubtitleReaderReadingTest, HeardPhrasesYieldToBrowserCaptionsForFifteenSeconds)
{
    m_fakes.settings.video = true;
    select(QStringLiteral("21"));
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    VideoPhrase heard;
    heard.text = QStringLiteral("heard");
    // Before any browser caption, heard speech is the one source there is, so it goes through.
    reader().videoPhrase(heard);
    ASSERT_EQ(m_fakes.voicing.videoPhrases.size(), 1) << "no caption yet: taken";

    reader().browserCaption(QStringLiteral("0123456789"));                                  // 10
    reader().browserCaption(QStringLiteral("012345678901234567890123456789012345678901"));  // 42
    ASSERT_EQ(m_fakes.voicing.videoPhrases.size(), 3);
    // Ten characters give about 0.71 s and are raised to 1.2 s, while 42 characters give exactly 3
    // s and are left alone.
    EXPECT_DOUBLE_EQ(m_fakes.voicing.videoPhrases[1].end - m_fakes.voicing.videoPhrases[1].start, 1.2);
    EXPECT_DOUBLE_EQ(m_fakes.voicing.videoPhrases[2].end - m_fakes.voicing.videoPhrases[2].start, 3.0);

    // A tenth of a second short of the 15 s, so the heard phrase is dropped and the count stays at
    // 3.
    m_clock.advance(14.9);
    reader().videoPhrase(heard);
    EXPECT_EQ(m_fakes.voicing.videoPhrases.size(), 3) << "within the hold: dropped";
    // Besides being taken during the hold, this caption starts the 15 s again, so the 15.1 s below
    // are counted from here.
    reader().browserCaption(QStringLiteral("a caption is always taken"));
    EXPECT_EQ(m_fakes.voicing.videoPhrases.size(), 4);
    m_clock.advance(15.1);
    reader().videoPhrase(heard);
    EXPECT_EQ(m_fakes.voicing.videoPhrases.size(), 5) << "the hold is over";
    reader().stop();
}

// The video's captions are read by the scan loop; its speech needs no loop.
TEST_F(SubtitleReaderReadingTest, TheSubtitleMethodOfVideoModeRunsTheScanLoop)
{
    m_fakes.settings.video = true;
    select(QStringLiteral("21"));
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    // The video's own start is called in the subtitle method too; what differs between the methods
    // is the loop.
    EXPECT_TRUE(m_fakes.log.has(QStringLiteral("video.start")));
    EXPECT_TRUE(reader().scanLoop().looping());
    reader().stop();

    // The same reader is started again under the changed setting, so the method is chosen at each
    // start and not when the reader is built.
    m_fakes.settings.videoSpeech = true;
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    EXPECT_FALSE(reader().scanLoop().looping());
    reader().stop();
}

// Reading a video's subtitles, the status line tells when speech is heard but the zone stays
// empty for more than 10 s; without speech it keeps saying that it reads.
TEST_F(SubtitleReaderReadingTest, SpeechHeardWithoutSubtitlesIsToldInTheStatus)
{
    // Two runs with the same empty zone: in one the pitch service reports speech, in the other it
    // reports none.
    for (const std::optional<double> speech : {std::optional<double>(0.6), std::optional<double>()}) {
        SCOPED_TRACE(speech ? "speech heard" : "no speech");
        m_reader.reset();
        m_fakes.settings.video = true;
        m_fakes.pitch.speech = speech;
        select(QStringLiteral("21"));
        reader().start();
        ASSERT_TRUE(reader().isRunning());
        // An empty zone: dark frames.
        QImage dark(320, 80, QImage::Format_RGB32);
        dark.fill(Qt::black);
        QString reading;
        // At most 40 steps half a second apart, or 20 s, twice the 10 s that the hint needs. With
        // speech the loop ends as soon as the hint shows; without speech it goes through to the
        // end.
        for (int i = 0; i < 40 && reader().status() != MissingSubtitlesHint::kHintStatus; ++i) {
            // Whole frames keep coming, so this is an empty zone and not a stream that has gone
            // silent, which has a status of its own.
            if (!subtitleStreams().isEmpty() && subtitleStreams().last().running)
                subtitleStreams().last().sink->frameArrived(FrameStatus::Complete, dark);
            step();
            // Taken after the second step, well before the hint is due, as the text that must
            // still stand at the end when there is no speech.
            if (i == 1) reading = reader().status();
            m_clock.advance(0.5);
        }
        EXPECT_EQ(reader().status(), speech ? MissingSubtitlesHint::kHintStatus : reading);
        reader().stop();
    }
}

// The voiced track is recorded only when the video settings ask for it, from every start.
TEST_F(SubtitleReaderReadingTest, AVideoStartRecordsTheDubOnlyWhenAskedTo)
{
    // Recording isn't asked for in the first run, so that start must leave no dub.start in the
    // log.
    m_fakes.settings.video = true;
    select(QStringLiteral("21"));
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    EXPECT_FALSE(m_fakes.log.has(QStringLiteral("dub.start")));
    reader().stop();

    m_fakes.settings.recordDubOn = true;
    // Two starts in a row show that the setting isn't used up by the first.
    for (int run = 0; run < 2; ++run) {
        // Without this the entry of the first run would satisfy the check in the second.
        m_fakes.log.calls.clear();
        reader().start();
        ASSERT_TRUE(reader().isRunning());
        EXPECT_TRUE(m_fakes.log.has(QStringLiteral("dub.start"))) << "run " << run;
        reader().stop();
    }
}

}  // namespace
}  // namespace tolveramin
