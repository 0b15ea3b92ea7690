// The pickers' list made from real X servers: the test environment's (with openbox) and a
// private one without a window manager.
#include "reader/capture_sources.h"

#include "platform/linux/xcb_capture_backend.h"
#include "support/wait.h"
#include "support/x11_test_display.h"

#include <QCoreApplication>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::PrivateXServer;
using testing::TestWindow;
using testing::waitUntil;

// The parameter is true for a private server without a window manager and false for the display
// named by DISPLAY.
class CaptureSourcesX11Test : public ::testing::TestWithParam<bool> {};

TEST_P(CaptureSourcesX11Test, ListsOneEntryPerClientAndOnlyWindowsAGameCouldBe)
{
    PrivateXServer server;
    QString display = qEnvironmentVariable("DISPLAY");
    if (GetParam()) {
        ASSERT_TRUE(server.start());
        display = server.display();
    } else if (display.isEmpty()) {
        // Only the shared display can be absent; the private run starts its own server and does
        // not depend on DISPLAY.
        GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    }
    XcbCaptureBackend backend({display});
    // Given to the window `ours` below, so that it passes for one of the program's own.
    const quint32 ownPid = quint32(QCoreApplication::applicationPid());
    TestWindow zeta(display, {.title = QStringLiteral("Zeta"), .instance = QStringLiteral("zeta"),
                              .wmClass = QStringLiteral("Zeta"), .width = 640, .height = 360});
    TestWindow alpha(display, {.title = QStringLiteral("a window whose title runs on for far too long"),
                               .instance = QStringLiteral("alpha"), .wmClass = QStringLiteral("alpha"),
                               .width = 640, .height = 360});
    TestWindow link1(display, {.title = QStringLiteral("Steam Link"), .instance = QStringLiteral("steamlink"),
                               .wmClass = QStringLiteral("SteamLink"), .width = 800, .height = 450});
    TestWindow link2(display, {.title = QStringLiteral("Steam Link settings"), .instance = QStringLiteral("steamlink"),
                               .wmClass = QStringLiteral("SteamLink"), .width = 500, .height = 400});
    // One pixel too narrow but high enough, so the width alone rules it out.
    TestWindow small(display, {.title = QStringLiteral("small"), .wmClass = QStringLiteral("Small"), .width = 319, .height = 400});
    TestWindow dock(display, {.title = QStringLiteral("dock"), .wmClass = QStringLiteral("Dock"), .width = 800,
                              .height = 300, .type = "_NET_WM_WINDOW_TYPE_DOCK"});
    TestWindow ours(display, {.title = QStringLiteral("TOLVERAMIN"), .wmClass = QStringLiteral("tolveramin"), .pid = ownPid});

    QList<CaptureSource> sources;
    // Windows turn up on the server in their own time, so the list is fetched again until the
    // awaited ones are there; a failed fetch counts as not yet.
    auto hasAll = [&] {
        auto content = backend.content();
        if (!content) return false;
        QSet<quint32> listed;
        for (const CaptureWindow& w : content->windows) listed.insert(w.windowID);
        // `small` and `ours` are awaited although they must not become sources: once the backend
        // lists them, their absence from the result is the work of build(). `link1` and `dock` are
        // not awaited.
        if (!listed.contains(zeta.id()) || !listed.contains(alpha.id()) || !listed.contains(link2.id())
            || !listed.contains(small.id()) || !listed.contains(ours.id()))
            return false;
        // The shared display also shows the windows of tests running beside this one.
        const QSet<quint32> mine{zeta.id(), alpha.id(), link1.id(), link2.id(), small.id(), dock.id(), ours.id()};
        // This has to come before build(): a foreign Steam Link window would be folded into the
        // client entry and could give it its own window id.
        content->windows.removeIf([&](const CaptureWindow& w) { return !mine.contains(w.windowID); });
        sources = CaptureSources::build(*content);
        return true;
    };
    ASSERT_TRUE(waitUntil(hasAll, 10000));
    QStringList labels;
    for (const CaptureSource& s : sources) labels << s.label();
    // The title of `alpha` is cut after 32 characters, at "for". It sorts before Zeta because case
    // is ignored.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Весь экран"), QStringLiteral("Steam Link"),
                                   QStringLiteral("alpha — a window whose title runs on for"), QStringLiteral("Zeta — Zeta")}));
    // Stops the test before at() could reach past the end, as the label check above does not stop
    // it.
    ASSERT_EQ(sources.size(), 4);
    EXPECT_EQ(sources.at(1).id, QStringLiteral("app:steamLink"));
    // Either client window may stand for the entry, as their order in the list is not fixed here.
    EXPECT_TRUE(sources.at(1).windowID == link1.id() || sources.at(1).windowID == link2.id());
    EXPECT_EQ(sources.at(3).windowID, zeta.id());
}

INSTANTIATE_TEST_SUITE_P(Desktops, CaptureSourcesX11Test, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithoutWindowManager" : "WithOpenbox"; });

}  // namespace
}  // namespace tolveramin
