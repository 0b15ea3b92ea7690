// The subtitle stream on a real window: the fixture window program under the test
// environment's X server.
#include "reader/subtitle_stream.h"

#include "platform/linux/xcb_capture_backend.h"
#include "support/fixture_window_process.h"
#include "support/listed_window.h"
#include "support/qt_print.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tolveramin {
namespace {

using testing::FixtureWindowProcess;
using testing::waitUntil;

// Counts cells with at least one bright sample. It tells how far text spreads over the picture,
// not how bright it is.
int litCells(const Fingerprint& f)
{
    return int(std::count_if(f.begin(), f.end(), [](quint16 c) { return c > 0; }));
}

// Runs a real capture from start to the loss of the window. The fixture draws its text only in the
// lowest quarter of the window, which is also the captured zone.
TEST(SubtitleStreamX11, DeliversExactlyTheZoneAndHandsOutChangesOnly)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    FixtureWindowProcess fixture;
    ASSERT_TRUE(fixture.start({QStringLiteral("--title"), QStringLiteral("Fixture game"), QStringLiteral("--wm-class"),
                               QStringLiteral("FixtureGame"), QStringLiteral("--geometry"), QStringLiteral("800x400+40+40"),
                               QStringLiteral("--text-rect"), QStringLiteral("0,0.75,1,0.25"), QStringLiteral("--valign"),
                               QStringLiteral("center"), QStringLiteral("--no-antialias"), QStringLiteral("--line"),
                               QStringLiteral("Где мои деньги, Джонни?")}));
    XcbCaptureBackend backend;
    const std::optional<CaptureWindow> window = testing::listedWindow(backend, fixture.windowID());
    ASSERT_TRUE(window);
    const CaptureTarget target{window->windowID, 0, {}, window->frame.size(), 1.0};
    SubtitleStream stream(backend, Clock::system());
    const QRectF zone(0, 0, 1, 0.25);  // the lowest quarter; the zone's origin is its lower-left corner
    // On a window 400 rows high the zone is the lowest 100 rows, starting at row 300.
    ASSERT_TRUE(stream.start(target, zone));

    std::optional<QImage> first;
    // Frames arrive in their own time, so the first one has to be polled for.
    ASSERT_TRUE(waitUntil([&] { return (first = stream.nextFrame()).has_value(); }));
    const StreamSettings asked = SubtitleStream::config(target, zone);
    EXPECT_EQ(first->size(), asked.outputSize);
    // QRect::bottom() is the last row inside the rectangle, hence the - 1.
    EXPECT_EQ(asked.sourceRect.bottom(), window->frame.height() - 1);
    auto still = backend.screenshot(target, asked.sourceRect);
    ASSERT_TRUE(still);
    // Image equality also depends on the pixel format, so both sides are converted to the same one
    // first.
    EXPECT_EQ(first->convertToFormat(QImage::Format_RGB32), still->convertToFormat(QImage::Format_RGB32))
        << "the stream shows exactly that rectangle of the window";
    const Fingerprint before = SubtitleStream::signature(*first);
    EXPECT_GE(litCells(before), 3) << "the line is in the zone";
    // The remaining three quarters, from the top of the window down to the zone. No lit cell there
    // proves that the zone was not taken upside down.
    auto above = backend.screenshot(target, SubtitleStream::config(target, QRectF(0, 0.25, 1, 0.75)).sourceRect);
    ASSERT_TRUE(above);
    EXPECT_EQ(litCells(SubtitleStream::signature(*above)), 0) << "and nowhere else";
    ASSERT_TRUE(stream.health().sinceFrame.has_value());

    // A new line: handed out once as new and once as a repeat, then nothing while it stays.
    ASSERT_TRUE(fixture.show(QStringLiteral("Hello there, general"), 2));
    std::optional<QImage> changed;
    // The poll may first return the repeat of the old picture. Those are used up until a picture
    // differs enough from `before`, so the next call must give the repeat of the new one.
    ASSERT_TRUE(waitUntil([&] {
        changed = stream.nextFrame();
        return changed && SubtitleStream::distance(SubtitleStream::signature(*changed), before)
                              >= SubtitleStream::kUnchangedDistance;
    }));
    EXPECT_EQ(stream.nextFrame(), changed);
    EXPECT_FALSE(stream.nextFrame());
    EXPECT_TRUE(stream.running());

    fixture.stop();
    // Nobody has called stop() yet: the stream has to notice by itself that its window is gone.
    // Calling stop() afterwards must also work on a stream that has already ended.
    ASSERT_TRUE(waitUntil([&] { return !stream.running(); }));
    stream.stop();
}

}  // namespace
}  // namespace tolveramin
