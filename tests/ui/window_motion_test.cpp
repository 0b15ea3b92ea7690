/*
 * Drives WindowMotion by hand, with a fake clock, a settable button state and a fake frontmost
 * watch, so timing and focus changes are exact and need no waiting. One path goes from noted
 * motion or filtered window events into moving(), which falls back only through pollTick(). The
 * other goes from the watch's changed() signal into inactive(). Signal spies count the notices, so
 * a repeat that changes no state shows up as a wrong count.
 */
#include "ui/design/window_motion.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace tolveramin;

namespace {

// Stands in for the desktop's watch. A test may set app directly before a WindowMotion exists, and
// afterwards goes through switchTo() so that the change is announced.
class FakeFrontmostWatch final : public FrontmostWatch {
public:
    std::optional<FrontmostApplication> app;
    std::optional<FrontmostApplication> current() const override { return app; }
    void switchTo(std::optional<FrontmostApplication> next)
    {
        // The new value is stored before the signal, because a directly connected slot runs inside
        // emit and would otherwise read the old application from current().
        app = std::move(next);
        emit changed();
    }
};

FrontmostApplication appOf(const char* windowClass) { return {QString(), QString::fromLatin1(windowClass)}; }

}  // namespace

TEST(WindowMotion, ADragPublishesMovingOnceAndEndsAfterTheDebounce)
{
    FakeClock clock;
    bool buttons = false;
    // The lambda captures buttons by reference, so later assignments in the test change what
    // motion sees at its next tick.
    WindowMotion motion(clock, nullptr, [&] { return buttons; });
    QSignalSpy changes(&motion, &WindowMotion::movingChanged);

    for (int i = 0; i < 10; ++i) {  // many move events, 20 ms apart
        motion.noteWindowMotion();
        clock.advance(0.02);
        motion.pollTick();
    }
    EXPECT_TRUE(motion.moving());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(motion.isPolling());

    // The last move event came 0.02 s before this point, so the quiet time is now kSettleSeconds -
    // 0.01, just short of the limit.
    clock.advance(WindowMotion::kSettleSeconds - 0.03);  // quiet, but not long enough
    motion.pollTick();
    EXPECT_TRUE(motion.moving());

    buttons = true;  // quiet long enough, but a button is still held
    clock.advance(0.08);
    motion.pollTick();
    EXPECT_TRUE(motion.moving());

    buttons = false;  // released: off at the next tick
    clock.advance(0.08);
    motion.pollTick();
    EXPECT_FALSE(motion.moving());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(motion.isPolling());

    motion.pollTick();  // a stray tick changes nothing
    EXPECT_EQ(changes.count(), 2);
}

TEST(WindowMotion, MoveAndResizeOfAnyShownWindowCount)
{
    FakeClock clock;
    WindowMotion motion(clock, nullptr, [] { return false; });
    QWindow hidden;
    hidden.installEventFilter(&motion);
    QMoveEvent notShown(QPoint(10, 10), QPoint(0, 0));
    QCoreApplication::sendEvent(&hidden, &notShown);
    EXPECT_FALSE(motion.moving());  // a window being laid out before it shows is not moving

    QWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.installEventFilter(&motion);
    QResizeEvent resize(QSize(300, 100), QSize(200, 100));
    QCoreApplication::sendEvent(&window, &resize);
    EXPECT_TRUE(motion.moving());
}

TEST(WindowMotion, InactiveWhileAStreamingClientIsFrontmost)
{
    FakeClock clock;
    FakeFrontmostWatch watch;
    // Set before motion is built: no changed() is emitted here, so the constructor itself has to
    // read the current application.
    watch.app = appOf("com.valvesoftware.SteamLink");
    WindowMotion motion(clock, &watch);
    EXPECT_TRUE(motion.inactive());  // started while the client was in front
    QSignalSpy changes(&motion, &WindowMotion::inactiveChanged);

    watch.switchTo(appOf("org.gnome.Terminal"));
    EXPECT_FALSE(motion.inactive());
    watch.switchTo(appOf("com.playstation.RemotePlay"));
    EXPECT_TRUE(motion.inactive());
    // Here the id sits in the first field and the class is "Other", so a match in either field is
    // enough.
    watch.switchTo(FrontmostApplication{"com.grill.psplay.PXPlay", "Other"});
    EXPECT_TRUE(motion.inactive());
    EXPECT_EQ(changes.count(), 2);  // the last switch kept it inactive: no second notice
    watch.switchTo(std::nullopt);
    EXPECT_FALSE(motion.inactive());

    struct Case { const char* id; bool client; };
    // The id must match whole and in the same case: "steamlink" at the end fails, and so does the
    // bare "SteamLink".
    for (const Case& c : {Case{"com.valvesoftware.SteamLink", true}, Case{"com.valvesoftware.steamlink", false},
                          Case{"com.grill.psplay.PXPlay", true}, Case{"SteamLink", false}, Case{"", false}})
        EXPECT_EQ(WindowMotion::isStreamingClient(appOf(c.id)), c.client) << c.id;
    EXPECT_FALSE(WindowMotion::isStreamingClient(std::nullopt));
}
