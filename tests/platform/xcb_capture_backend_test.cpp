// The X11 capture backend against real X servers: the test environment's Xvfb with openbox,
// and a private Xvfb without a window manager.
#include "platform/linux/xcb_capture_backend.h"

#include "support/listed_window.h"
#include "support/wait.h"
#include "support/x11_test_display.h"

#include <QTemporaryDir>

#include "support/qt_print.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace tolveramin {
namespace {

using testing::PrivateXServer;
using testing::TestWindow;
using testing::TestWindowSpec;
using testing::waitUntil;

// One call to the sink. The image may be null: the test that unmaps its window expects an Idle
// frame without a picture.
struct Received {
    FrameStatus status;
    QImage image;
    // Taken from the steady clock, so the gaps between frames stay true even if the wall clock is
    // set during the run.
    std::chrono::steady_clock::time_point at;
};

// Keeps what a stream delivers so that a test can poll it. One mutex guards both the frames and
// the stop reason, so a stream may call in on one thread while the test reads on another. The
// tests declare the sink before the stream, so the stream is destroyed first and does not outlive
// the sink it was given.
class RecordingSink final : public CaptureSink {
public:
    void frameArrived(FrameStatus status, const QImage& image) override
    {
        const std::lock_guard guard(m_lock);
        // The time is read under the lock, so the list order and the time order agree; the rate
        // check subtracts the first time from the last.
        m_frames.push_back({status, image, std::chrono::steady_clock::now()});
    }
    void streamStopped(const Failure& why) override
    {
        const std::lock_guard guard(m_lock);
        m_stopped = why;
    }
    // Returns a copy, so a test can walk the list without the lock while new frames keep arriving.
    // Two calls may therefore see different lengths.
    QList<Received> frames() const
    {
        const std::lock_guard guard(m_lock);
        return m_frames;
    }
    // Searches from the newest frame back and skips the ones that are not Complete, so the last
    // real picture stays available through a run of Idle frames. Empty until the first picture has
    // come, which is why callers wait for one before they dereference it.
    std::optional<Received> lastComplete() const
    {
        const std::lock_guard guard(m_lock);
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
            if (it->status == FrameStatus::Complete) return *it;
        return std::nullopt;
    }
    std::optional<Failure> stopped() const
    {
        const std::lock_guard guard(m_lock);
        return m_stopped;
    }

private:
    mutable std::mutex m_lock;
    QList<Received> m_frames;
    std::optional<Failure> m_stopped;
};

// Polls the backend's listing until the window is there, or, with `present` false, until it has
// gone. A true result is what lets the tests dereference listedNow() right afterwards.
bool waitListed(XcbCaptureBackend& backend, quint32 window, bool present = true)
{
    return waitUntil([&] { return testing::listedNow(backend, window).has_value() == present; }, 10000);
}

// Aims at one window by its id, with the size it had when listed. Targets for the whole display
// carry std::nullopt in the first place instead.
CaptureTarget targetOf(const CaptureWindow& w) { return CaptureTarget{w.windowID, 0, {}, w.frame.size(), 1.0}; }

// Compares red, green and blue and masks out the alpha byte, so 0x202020 matches an opaque
// 0xff202020. QRect::bottom() and right() are inclusive, hence `<=`: QRect(10, 10, 200, 50) covers
// x 10 to 209 and y 10 to 59. The area must lie inside the image; an empty area gives true without
// reading a pixel.
bool allPixels(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) return false;
    return true;
}

// Both kinds of desktop: the test environment's (openbox keeps _NET_CLIENT_LIST) and a bare
// X server (the root's children are the list).
class XcbListingTest : public ::testing::TestWithParam<bool> {
protected:
    // Chooses the server by the test parameter: true starts a private one, false takes DISPLAY
    // from the environment. A failed start or a skip here keeps the test body from running, so the
    // bodies can rely on m_display.
    void SetUp() override
    {
        if (GetParam()) {
            ASSERT_TRUE(m_server.start()) << "could not start a private Xvfb";
            m_display = m_server.display();
        } else {
            m_display = qEnvironmentVariable("DISPLAY");
            if (m_display.isEmpty()) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        }
    }
    // Started only for the private case. As a fixture member it outlives the locals of the test
    // body, so backends, windows and streams are gone before the server object is destroyed.
    PrivateXServer m_server;
    QString m_display;
};

// Puts up one window of each kind and checks how the listing describes it. Where the two desktops
// differ, the expectation branches on GetParam().
TEST_P(XcbListingTest, DescribesEachViewableWindowAndMarksTheOnesNoPickerShows)
{
    XcbCaptureBackend backend({m_display});
    TestWindow game(m_display, {.title = QStringLiteral("Ведьмак 3 — Дикая Охота"), .instance = QStringLiteral("witcher3"),
                                .wmClass = QStringLiteral("Witcher3"), .pid = 4242, .x = 20, .y = 30,
                                .width = 800, .height = 450});
    TestWindow dock(m_display, {.title = QStringLiteral("panel"), .width = 800, .height = 400,
                                .type = "_NET_WM_WINDOW_TYPE_DOCK"});
    TestWindow menu(m_display, {.title = QStringLiteral("menu"), .width = 400, .height = 300, .overrideRedirect = true});
    // Carries the pid of this test process; the backend is given no other pid here, and the window
    // must come back marked `own`.
    TestWindow ours(m_display, {.title = QStringLiteral("TOLVERAMIN"), .pid = quint32(QCoreApplication::applicationPid())});
    TestWindow hidden(m_display, {.title = QStringLiteral("hidden"), .map = false});
    TestWindow nameless(m_display, {.title = QString(), .instance = QString(), .wmClass = QString(), .pid = std::nullopt});
    ASSERT_TRUE(game.ok());
    ASSERT_TRUE(waitListed(backend, game.id()));
    // The nameless window is created last, so waiting for it gives the windows made before it time
    // to appear as well. The hidden one is not waited for, since it must stay out of the list.
    ASSERT_TRUE(waitListed(backend, nameless.id()));

    const CaptureWindow g = *testing::listedNow(backend, game.id());
    EXPECT_EQ(g.title, QStringLiteral("Ведьмак 3 — Дикая Охота"));
    EXPECT_EQ(g.appName, QStringLiteral("Witcher3"));
    // Instance and class differ ("witcher3" and "Witcher3"), so this shows that the class is the
    // one used.
    EXPECT_EQ(g.bundleID, QStringLiteral("Witcher3"));
    EXPECT_EQ(g.pid, 4242);
    EXPECT_EQ(g.frame.size(), QSize(800, 450));
    EXPECT_TRUE(g.normal);
    EXPECT_FALSE(g.own);

    // A dock may be listed or left out; the test only demands that a listed one is not marked
    // normal.
    if (const auto d = testing::listedNow(backend, dock.id())) {
        EXPECT_FALSE(d->normal);
    }
    if (!GetParam()) {
        // Under a window manager the override-redirect menu is no client at all.
        EXPECT_FALSE(testing::listedNow(backend, menu.id()));
    } else {
        ASSERT_TRUE(testing::listedNow(backend, menu.id()));
        EXPECT_FALSE(testing::listedNow(backend, menu.id())->normal);
    }
    ASSERT_TRUE(testing::listedNow(backend, ours.id()));
    EXPECT_TRUE(testing::listedNow(backend, ours.id())->own);
    EXPECT_FALSE(testing::listedNow(backend, hidden.id()));
    const CaptureWindow n = *testing::listedNow(backend, nameless.id());
    EXPECT_TRUE(n.appName.isEmpty());
    // Absent properties take different forms: the name is an empty string, the bundle id has no
    // value at all, and the pid is 0.
    EXPECT_FALSE(n.bundleID);
    EXPECT_EQ(n.pid, 0);

    auto content = backend.content();
    ASSERT_TRUE(content);
    ASSERT_FALSE(content->displays.isEmpty());
    EXPECT_EQ(content->displays.first().frame.size(), GetParam() ? QSize(1280, 720) : QSize(1920, 1080));

    game.destroy();
    EXPECT_TRUE(waitListed(backend, game.id(), false));
}

TEST_P(XcbListingTest, StreamDeliversExactlyTheRegionAtMostTenTimesASecond)
{
    XcbCaptureBackend backend({m_display});
    TestWindow window(m_display, {.width = 640, .height = 400, .background = 0x202020});
    // The box starts at (100, 300) and the region below at (90, 290) with 220 × 70 pixels, so in
    // the frame the box starts at (10, 10) and leaves a ten-pixel border on each side. A region
    // shifted by one pixel would fail one of the checks.
    window.addBox(100, 300, 200, 50, 0xffffff);
    ASSERT_TRUE(waitListed(backend, window.id()));
    const CaptureWindow w = *testing::listedNow(backend, window.id());

    RecordingSink sink;
    // The region is in the window's own coordinates. The empty size leaves the picture unscaled,
    // so the frame must measure 220 × 70, and 0.1 is the shortest interval in seconds.
    StreamSettings settings{QRect(90, 290, 220, 70), {}, 0.1, QStringLiteral("tolveramin.subtitle-stream")};
    auto stream = backend.startStream(targetOf(w), settings, sink);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return sink.frames().size() >= 5; }, 10000));

    const QImage frame = sink.lastComplete()->image;
    ASSERT_EQ(frame.size(), QSize(220, 70));
    EXPECT_TRUE(allPixels(frame, QRect(10, 10, 200, 50), 0xffffff));
    // The ten pixels around the box are the window's background, on every side.
    EXPECT_TRUE(allPixels(frame, QRect(0, 0, 220, 10), 0x202020));
    EXPECT_TRUE(allPixels(frame, QRect(0, 60, 220, 10), 0x202020));
    EXPECT_TRUE(allPixels(frame, QRect(0, 10, 10, 50), 0x202020));
    EXPECT_TRUE(allPixels(frame, QRect(210, 10, 10, 50), 0x202020));

    // At most ten a second: n frames span at least (n − 1) × 0.1 s. Judged over the whole run,
    // since one late wake-up of a busy machine brings the next frame early.
    const QList<Received> frames = sink.frames();
    ASSERT_GE(frames.size(), 5);
    // Uses 95 ms per gap instead of 100 to leave some slack for timing: five frames have four gaps
    // and must span at least 380 ms.
    EXPECT_GE(frames.last().at - frames.first().at, std::chrono::milliseconds(95) * (frames.size() - 1));
    // Nothing moved: the later samples are signs of life, not new pictures.
    EXPECT_EQ(frames.last().status, FrameStatus::Idle);
    window.setBoxColour(0, 0xffff00);
    // Waits for the colour and not for a frame count, because lastComplete() keeps returning the
    // old white picture until a new Complete frame arrives.
    ASSERT_TRUE(waitUntil([&] { return allPixels(sink.lastComplete()->image, QRect(10, 10, 200, 50), 0xffff00); }, 10000));

    // Re-aimed without a restart, and scaled to the asked size.
    const qsizetype before = sink.frames().size();
    // This region lies wholly inside the box (x 100 to 199 of 100 to 299, y 300 to 349), so even
    // after scaling no background can mix in and each pixel must have the box's colour.
    ASSERT_TRUE((*stream)->update({QRect(100, 300, 100, 50), QSize(50, 25), 0.1, {}}));
    // The size tells frames made with the new settings from those still under way with the old
    // ones.
    ASSERT_TRUE(waitUntil([&] {
        const auto last = sink.lastComplete();
        return sink.frames().size() > before + 1 && last && last->image.size() == QSize(50, 25);
    }, 10000));
    EXPECT_TRUE(allPixels(sink.lastComplete()->image, QRect(0, 0, 50, 25), 0xffff00));
    // Shrunk to half: the box keeps its place, the background its border.
    ASSERT_TRUE((*stream)->update({QRect(90, 290, 220, 70), QSize(110, 35), 0.1, {}}));
    ASSERT_TRUE(waitUntil([&] {
        const auto last = sink.lastComplete();
        return last && last->image.size() == QSize(110, 35);
    }, 10000));
    const QImage half = sink.lastComplete()->image;
    // Halved, the box covers x 5 to 104 and y 5 to 29. The check starts one pixel inside, at x 6
    // to 103 and y 6 to 28, and the background checks stop one pixel short of the box, because
    // scaling may blend the pixels along the edge.
    EXPECT_TRUE(allPixels(half, QRect(6, 6, 98, 23), 0xffff00));
    EXPECT_TRUE(allPixels(half, QRect(0, 0, 110, 4), 0x202020));
    EXPECT_TRUE(allPixels(half, QRect(0, 31, 110, 4), 0x202020));
    EXPECT_TRUE(allPixels(half, QRect(0, 0, 4, 35), 0x202020));
    EXPECT_TRUE(allPixels(half, QRect(106, 0, 4, 35), 0x202020));
    EXPECT_FALSE(sink.stopped());
}

TEST_P(XcbListingTest, ACoveredWindowStillGivesItsOwnPixels)
{
    XcbCaptureBackend backend({m_display});
    TestWindow game(m_display, {.x = 100, .y = 100, .width = 400, .height = 300, .background = 0xc00000});
    ASSERT_TRUE(waitListed(backend, game.id()));
    const CaptureWindow g = *testing::listedNow(backend, game.id());

    RecordingSink sink;
    // A null region asks for the whole window; the size check at the end expects the full 400 ×
    // 300.
    auto stream = backend.startStream(targetOf(g), {QRect(), {}, 0.05, {}}, sink);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return sink.lastComplete().has_value(); }, 10000));

    // A window laid exactly over it, above everything.
    TestWindow cover(m_display, {.x = g.frame.x(), .y = g.frame.y(), .width = g.frame.width(),
                                 .height = g.frame.height(), .background = 0x0000c0, .overrideRedirect = true});
    // Photographs the display where the window lies to prove that the cover really hides it.
    // Without this the test could pass with the cover underneath.
    auto screen = backend.screenshot(CaptureTarget{std::nullopt, 0, {}, {}, 1.0}, g.frame);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(allPixels(*screen, QRect(QPoint(0, 0), g.frame.size()), 0x0000c0)) << "the cover is not on top";

    // The count at this point is also the index of the first frame recorded after the cover was
    // seen on top, so the loop below starts there and leaves earlier frames out.
    const qsizetype seen = sink.frames().size();
    ASSERT_TRUE(waitUntil([&] { return sink.frames().size() > seen + 2; }, 10000));
    const QList<Received> frames = sink.frames();
    for (qsizetype i = seen; i < frames.size(); ++i) {
        // An unchanged picture comes as a sign of life; a new picture would be the cover's.
        if (frames[i].status != FrameStatus::Complete) continue;
        EXPECT_TRUE(allPixels(frames[i].image, QRect(0, 0, 400, 300), 0xc00000)) << "frame " << i;
    }
    const QImage frame = sink.lastComplete()->image;
    ASSERT_EQ(frame.size(), QSize(400, 300));
    EXPECT_TRUE(allPixels(frame, QRect(0, 0, 400, 300), 0xc00000));
}

TEST_P(XcbListingTest, AMinimisedWindowIsListedOffScreenUntilItComesBack)
{
    if (GetParam()) GTEST_SKIP() << "only a window manager minimises windows";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    XcbCaptureBackend backend({m_display});
    TestWindow game(m_display, {.title = QStringLiteral("game"), .width = 640, .height = 400});
    ASSERT_TRUE(waitListed(backend, game.id()));
    EXPECT_TRUE(testing::listedNow(backend, game.id())->onScreen);

    const QString id = QString::number(game.id());
    // With --sync xdotool returns once the change has taken effect, and an exit code of 0 also
    // rules out that it failed to start. The listing is still polled, since the window manager may
    // update its properties later.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), id}), 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto listed = testing::listedNow(backend, game.id());
        return listed && !listed->onScreen;
    }, 10000)) << "a minimised window must stay listed, off screen";

    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmap"), QStringLiteral("--sync"), id}), 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto listed = testing::listedNow(backend, game.id());
        return listed && listed->onScreen;
    }, 10000));
}

// Follows one stream through both ways a window can vanish: unmapping keeps the stream alive with
// Idle frames, while destroying the window ends it with WindowGone.
TEST_P(XcbListingTest, HiddenWindowGivesSignsOfLifeAndAClosedOneEndsTheStream)
{
    XcbCaptureBackend backend({m_display});
    TestWindow game(m_display, {});
    ASSERT_TRUE(waitListed(backend, game.id()));
    const CaptureWindow g = *testing::listedNow(backend, game.id());
    RecordingSink sink;
    auto stream = backend.startStream(targetOf(g), {QRect(), {}, 0.05, {}}, sink);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return sink.lastComplete().has_value(); }, 10000));

    game.unmap();
    ASSERT_TRUE(waitUntil([&] {
        const QList<Received> frames = sink.frames();
        return !frames.isEmpty() && frames.last().status == FrameStatus::Idle;
    }, 10000));
    EXPECT_TRUE(sink.frames().last().image.isNull());

    game.destroy();
    ASSERT_TRUE(waitUntil([&] { return sink.stopped().has_value(); }, 10000));
    EXPECT_EQ(sink.stopped()->kind, FailureKind::WindowGone);
    // Once the stop has been reported, destroying the stream must not push out another frame.
    const qsizetype after = sink.frames().size();
    stream->reset();
    EXPECT_EQ(sink.frames().size(), after);
}

// Runs each XcbListingTest twice and gives the runs readable names: false becomes WithOpenbox,
// true WithoutWindowManager.
INSTANTIATE_TEST_SUITE_P(Desktops, XcbListingTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithoutWindowManager" : "WithOpenbox"; });

// On a private X server: pictures of the whole display must not meet other tests' windows.
TEST(XcbCaptureBackend, AStreamOfTheDisplayBlacksOutTheProgramsOwnWindowsOnly)
{
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << "could not start a private Xvfb";
    const QString display = server.display();
    // The program is process 4243 here; the game beside its window has the same colour.
    XcbCaptureBackend backend({display, QStringLiteral("/proc"), 4243});
    TestWindow game(display, {.title = QStringLiteral("game"), .pid = 4242, .x = 40, .y = 40, .width = 300,
                                .height = 200, .background = 0x30c060});
    // Alike in size and colour to the game, so a black area in the picture can only come from
    // telling the two pids apart.
    TestWindow ours(display, {.title = QStringLiteral("TOLVERAMIN"), .pid = 4243, .x = 500, .y = 40, .width = 300,
                                .height = 200, .background = 0x30c060});
    ASSERT_TRUE(waitListed(backend, game.id()));
    ASSERT_TRUE(waitListed(backend, ours.id()));
    const QRect g = testing::listedNow(backend, game.id())->frame;
    const QRect o = testing::listedNow(backend, ours.id())->frame;

    RecordingSink sink;
    // Covers both windows and ten pixels around them. With frames as requested, (40, 40) and (500,
    // 40) at 300 × 200 each, the region is (30, 30) with 780 × 220. Subtracting its corner turns
    // display coordinates into picture coordinates: the game lies at (10, 10), the own window at
    // (470, 10).
    const QRect region = g.united(o).adjusted(-10, -10, 10, 10);
    auto stream = backend.startStream(CaptureTarget{std::nullopt, 0, {}, {}, 1.0}, {region, {}, 0.05, {}}, sink);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return sink.lastComplete().has_value(); }, 10000));
    const QImage frame = sink.lastComplete()->image;
    ASSERT_EQ(frame.size(), region.size());
    EXPECT_TRUE(allPixels(frame, g.translated(-region.topLeft()), 0x30c060)) << "the game's window was touched";
    EXPECT_TRUE(allPixels(frame, o.translated(-region.topLeft()), 0x000000)) << "the program's own window was read";
    // A still picture of the display too.
    const auto still = backend.screenshot(CaptureTarget{std::nullopt, 0, {}, {}, 1.0}, region);
    ASSERT_TRUE(still);
    EXPECT_TRUE(allPixels(*still, g.translated(-region.topLeft()), 0x30c060));
    EXPECT_TRUE(allPixels(*still, o.translated(-region.topLeft()), 0x000000));
}

TEST(XcbCaptureBackend, ServerGoneEndsStreamsAndReconnectBringsCaptureBack)
{
    PrivateXServer server;
    // While it is down, no other test's server may take its number.
    ASSERT_TRUE(server.startReserved());
    XcbCaptureBackend backend({server.display()});
    ASSERT_TRUE(backend.content());
    RecordingSink sink;
    auto stream = backend.startStream(CaptureTarget{}, {QRect(0, 0, 160, 90), {}, 0.05, {}}, sink);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return sink.lastComplete().has_value(); }, 10000));

    server.stop();
    ASSERT_TRUE(waitUntil([&] { return sink.stopped().has_value(); }, 10000));
    EXPECT_EQ(sink.stopped()->kind, FailureKind::ServiceUnreachable);
    auto gone = backend.content();
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.failure().kind, FailureKind::ServiceUnreachable);
    // Reconnecting has to report failure while the server is down; the same backend object is used
    // again after the restart.
    EXPECT_FALSE(backend.reconnect());

    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(backend.reconnect());
    // Created after the restart, so finding it in the list proves that the backend talks to the
    // new server and does not answer from what it knew before.
    TestWindow window(server.display(), {});
    EXPECT_TRUE(waitListed(backend, window.id()));
}

TEST(XcbCaptureBackend, WithoutAnXServerInAWaylandSessionSaysCaptureNeedsX11)
{
    // Saved because the test changes the environment of the whole process, and later tests read
    // DISPLAY again.
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    const QByteArray oldWayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    XcbCaptureBackend backend;
    auto content = backend.content();
    RecordingSink sink;
    auto stream = backend.startStream(CaptureTarget{}, {}, sink);
    // startStream() hands out a stream even though no server can be reached; the failure then
    // arrives through the sink. Evaluated here, while WAYLAND_DISPLAY is still set.
    const bool streamEnded = stream && waitUntil([&] { return sink.stopped().has_value(); });
    qunsetenv("WAYLAND_DISPLAY");
    // Asks the same backend again without the Wayland variable: the reason must follow the present
    // environment, so the failure changes from WaylandOnly to ServiceUnreachable.
    auto plain = backend.content();
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would skip it.
    if (!oldDisplay.isEmpty()) qputenv("DISPLAY", oldDisplay);
    if (!oldWayland.isEmpty()) qputenv("WAYLAND_DISPLAY", oldWayland);

    ASSERT_FALSE(content);
    EXPECT_EQ(content.failure().kind, FailureKind::WaylandOnly);
    EXPECT_TRUE(content.failure().userText.contains(QStringLiteral("X11 или XWayland")));
    ASSERT_TRUE(streamEnded);
    EXPECT_EQ(sink.stopped()->kind, FailureKind::WaylandOnly);
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.failure().kind, FailureKind::ServiceUnreachable);
}

// Uses a temporary directory in place of /proc with one made-up process per case: 10 has the
// sandbox file, 11 a Flatpak cgroup, 12 an ordinary session cgroup, and 13 does not exist.
TEST(XcbCaptureBackend, FlatpakIdComesFromTheSandboxInfoOrTheCgroup)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    auto write = [&](const QString& path, const QByteArray& text) {
        // QFile does not create directories, so the process's folder has to be made first.
        QDir().mkpath(QFileInfo(proc.filePath(path)).path());
        QFile file(proc.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The `name` under [Instance] is a decoy: the key counts only in the [Application] section.
    write(QStringLiteral("10/root/.flatpak-info"),
          "[Instance]\nname=wrong\n[Application]\nname=com.valvesoftware.SteamLink\nruntime=x\n");
    // The id stands between "app-flatpak-" and the final "-4711.scope", which leaves
    // re.chiaki.Chiaki.
    write(QStringLiteral("11/cgroup"),
          "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-re.chiaki.Chiaki-4711.scope\n");
    write(QStringLiteral("12/cgroup"), "0::/user.slice/user-1000.slice/session-2.scope\n");
    EXPECT_EQ(XcbCaptureBackend::flatpakAppID(proc.path(), 10), QStringLiteral("com.valvesoftware.SteamLink"));
    EXPECT_EQ(XcbCaptureBackend::flatpakAppID(proc.path(), 11), QStringLiteral("re.chiaki.Chiaki"));
    EXPECT_EQ(XcbCaptureBackend::flatpakAppID(proc.path(), 12), QString());
    EXPECT_EQ(XcbCaptureBackend::flatpakAppID(proc.path(), 13), QString());
}

}  // namespace
}  // namespace tolveramin
