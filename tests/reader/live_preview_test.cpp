/*
 * Runs a LivePreview against a fake capture backend and a fake clock. start() opens a stream in
 * the backend, deliver() pushes frames into it, and the outcome is read from the preview's state,
 * its signals and the log. Several effects arrive through the event loop, which is why those
 * checks wait for them while others look at once. The stall watch is called by hand after moving
 * the clock, so its time limits are met exactly.
 */
#include "reader/live_preview.h"

#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "reader/colour_scene_classifier.h"
#include "reader/scene_sense.h"
#include "support/qt_print.h"
#include "support/wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::waitUntil;

const CaptureTarget kGame{quint32(0x2200007), 0, {}, QSize(1920, 1080), 1.0};
// Differs from kGame in its window, which is what makes start() replace the stream instead of
// keeping it.
const CaptureTarget kOther{quint32(0x2400003), 0, {}, QSize(1280, 720), 1.0};

// One flat colour, so two calls with different colours give frames that differ everywhere and
// count as motion. The size is that of the normal mode for kGame.
QImage frame(QRgb colour = 0x336699)
{
    QImage image(960, 540, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class LivePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        m_backend.listed.displays = {{0, QRect(0, 0, 1920, 1080)}};
    }
    QByteArray log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("TOLVERAMIN/diagnostics.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Moves the clock past the stall time and lets the watch look.
    void deadStart()
    {
        // No frame is delivered after this start, which is what the watch takes for a dead stream.
        // A failed ASSERT in this helper ends the helper alone, not the test that called it.
        m_preview.start(kGame, false);
        m_clock.advance(3.9);
        m_preview.watchStall();
        ASSERT_EQ(m_backend.started().size(), 1) << "no test before 4 s";
        m_clock.advance(0.1);
        m_preview.watchStall();
        ASSERT_EQ(m_backend.started().size(), 2) << "the capture test starts at 4 s";
        // The second stream names no window: it tests whether capture works at all, apart from the
        // game window.
        ASSERT_FALSE(m_backend.started().at(1).target.windowID);
    }

    QTemporaryDir m_dir;
    FakeCaptureBackend m_backend;
    FakeClock m_clock;
    SceneSense m_scene{std::make_unique<ColourSceneClassifier>(), m_clock};
    // Built from the three objects above, so it has to be declared after them and is destroyed
    // before them.
    LivePreview m_preview{m_backend, m_clock, m_scene};
};

TEST(LivePreviewConfig, ScalesDownToTheModesWidthButNeverUp)
{
    struct Case {
        QSize content;
        bool light;
        QSize output;
        // Width decides the scale: 1920 to 960 halves the height to 540. For 3000×100 in light
        // mode the height comes to 10.67 and ends at the even 10, and 1×1 is raised to 2×2, the
        // smallest size used here.
        double interval;
    } cases[] = {
        {QSize(1920, 1080), false, QSize(960, 540), 1.0 / 15},
        {QSize(1920, 1080), true, QSize(320, 180), 1.0 / 4},
        {QSize(640, 360), false, QSize(640, 360), 1.0 / 15},
        {QSize(1, 1), false, QSize(2, 2), 1.0 / 15},
        {QSize(3000, 100), true, QSize(320, 10), 1.0 / 4},
    };
    for (const Case& c : cases) {
        const StreamSettings s = LivePreview::config(CaptureTarget{1u, 0, {}, c.content, 1.0}, c.light);
        EXPECT_EQ(s.outputSize, c.output) << c.content.width();
        EXPECT_DOUBLE_EQ(s.minimumFrameInterval, c.interval);
        EXPECT_EQ(s.threadName, QStringLiteral("tolveramin.live-preview"));
    }
}

TEST_F(LivePreviewTest, StartsOncePerWindowAndOnlyReconfiguresForAnotherMode)
{
    QSignalSpy live(&m_preview, &LivePreview::isLiveChanged);
    m_preview.start(kGame, false);
    EXPECT_TRUE(m_preview.isLive());
    EXPECT_EQ(m_preview.windowID(), kGame.windowID);
    // The same window in the same mode changes nothing: no second stream and no second signal.
    m_preview.start(kGame, false);
    EXPECT_EQ(m_backend.started().size(), 1);
    EXPECT_EQ(live.count(), 1);

    m_backend.updateFailure = Failure{FailureKind::Unknown, QStringLiteral("x"), QStringLiteral("update refused")};
    m_preview.start(kGame, true);
    EXPECT_TRUE(m_preview.light()) << "the new mode is kept even when the update failed";
    EXPECT_TRUE(log().contains("live preview mode light"));
    m_backend.updateFailure.reset();
    m_preview.start(kGame, false);
    // The refused switch to light mode left no entry, so the single update is the one back to the
    // normal mode.
    ASSERT_EQ(m_backend.started().at(0).updates.size(), 1);
    EXPECT_EQ(m_backend.started().at(0).updates.first().outputSize, QSize(960, 540));
    EXPECT_EQ(m_backend.started().size(), 1);

    // Another window: the old stream ends first, and the motion meter starts afresh.
    m_clock.advance(10);
    // Without frames the still time simply follows the clock, which makes the reset by the next
    // start visible.
    EXPECT_DOUBLE_EQ(m_preview.motion().stillSeconds(), 10.0);
    m_preview.start(kOther, false);
    ASSERT_EQ(m_backend.started().size(), 2);
    EXPECT_FALSE(m_backend.started().at(0).running);
    EXPECT_EQ(m_backend.runningStreams(), 1);
    EXPECT_DOUBLE_EQ(m_preview.motion().stillSeconds(), 0.0);
    EXPECT_TRUE(log().contains("live preview started 960x540"));
}

TEST_F(LivePreviewTest, ShowsCompleteFramesFeedsTheMeterAndMakesAStillEveryThreeSeconds)
{
    QList<QImage> stills;
    m_preview.onSnapshot = [&](const QImage& still) { stills << still; };
    m_preview.start(kGame, false);
    m_backend.deliver(FrameStatus::Idle);
    // An idle callback is counted as a sign of life but brings no picture, so nothing is shown and
    // there is no latest frame.
    EXPECT_EQ(m_preview.rawCallbacks(), 1);
    EXPECT_EQ(m_preview.framesShown(), 0);
    EXPECT_TRUE(m_preview.latestFrame().isNull());

    m_backend.deliver(FrameStatus::Complete, frame(0x112233));
    EXPECT_EQ(m_preview.latestFrame(), frame(0x112233));
    // The first complete frame makes a still at once; the handler gets it later through the event
    // loop, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return stills.size() == 1; }));
    m_clock.advance(1.0);
    m_backend.deliver(FrameStatus::Complete, frame(0xeeeeee));  // moved: the meter sees it
    EXPECT_DOUBLE_EQ(m_preview.motion().stillSeconds(), 0.0);
    // Together with the second above, 3.1 s have passed since the first still, so this frame makes
    // the next one. The frame at 1.0 s was shown but made none, which leaves two stills for three
    // frames.
    m_clock.advance(2.1);
    m_backend.deliver(FrameStatus::Complete, frame(0x445566));
    ASSERT_TRUE(waitUntil([&] { return stills.size() == 2; }));
    EXPECT_EQ(stills.at(1), frame(0x445566));
    EXPECT_EQ(m_preview.framesShown(), 3);

    // Without a handler the stills are simply dropped.
    m_preview.onSnapshot = nullptr;
    // Past three seconds again, so a still is due and the empty handler really is put to the test;
    // processEvents() then gives a queued still the chance to arrive.
    m_clock.advance(3.1);
    m_backend.deliver(FrameStatus::Complete, frame());
    QCoreApplication::processEvents();

    m_preview.stop();
    EXPECT_FALSE(m_preview.isLive());
    EXPECT_TRUE(m_preview.latestFrame().isNull());
    EXPECT_EQ(log().count("live preview stop"), 1);
    m_preview.stop();
    EXPECT_EQ(log().count("live preview stop"), 1) << "no stream, no line";
}

TEST_F(LivePreviewTest, ADeadStartIsReportedStalledWhenCaptureAsSuchGivesNothing)
{
    QSignalSpy stalled(&m_preview, &LivePreview::stalledChanged);
    deadStart();
    m_clock.advance(3.0);  // the capture test's own time runs out at its next poll
    ASSERT_TRUE(waitUntil([&] { return m_preview.stalled(); }));
    EXPECT_EQ(stalled.count(), 1);
    EXPECT_TRUE(log().contains("live preview: no frames anywhere — capture service stalled"));
    EXPECT_EQ(m_backend.runningStreams(), 1) << "the test stream is gone, the preview's stays";

    // The first sign of life of a later stream clears it.
    m_preview.start(kOther, false);
    EXPECT_FALSE(m_preview.stalled()) << "a fresh stream starts unstalled";
    // Set by hand to spare another dead start; a callback without a picture is then enough to
    // clear it.
    m_preview.setStalled(true);
    m_backend.deliver(FrameStatus::Idle);
    ASSERT_TRUE(waitUntil([&] { return !m_preview.stalled(); }));
}

TEST_F(LivePreviewTest, ADeadWindowWhileCaptureWorksIsOnlyLogged)
{
    deadStart();
    // The content of the image does not matter: a complete frame on the test stream proves that
    // capture works, so the fault lies with the window and the preview is not reported as stalled.
    m_backend.deliver(FrameStatus::Complete, QImage(160, 90, QImage::Format_RGB32));  // to the test stream
    ASSERT_TRUE(waitUntil([&] { return log().contains("live preview: window gives no frames, but capture works"); }));
    EXPECT_FALSE(m_preview.stalled());
}

TEST_F(LivePreviewTest, SignsOfLifeWithoutPicturesKeepTheWatchQuiet)
{
    m_preview.start(kGame, false);
    m_backend.deliver(FrameStatus::Idle);
    // Longer than the 4 s after which a silent stream is tested, yet the one idle callback keeps
    // the watch from opening a test stream.
    m_clock.advance(5);
    m_preview.watchStall();
    EXPECT_EQ(m_backend.started().size(), 1);
    EXPECT_FALSE(m_preview.stalled());
}

TEST_F(LivePreviewTest, AStreamThatEndsByItselfLeavesThePreviewStoppedAndAFailedStartToo)
{
    m_preview.start(kGame, false);
    m_backend.end(Failure{FailureKind::WindowGone, QStringLiteral("x"), QStringLiteral("capture: window 0x2200007 gone")});
    // The log entry is there as soon as the stream ends, while the preview's own state follows
    // through the event loop.
    EXPECT_TRUE(log().contains("live preview stopped: capture: window 0x2200007 gone"));
    ASSERT_TRUE(waitUntil([&] { return !m_preview.isLive(); }));
    EXPECT_FALSE(m_preview.windowID());
    EXPECT_EQ(m_backend.runningStreams(), 0);

    m_backend.startFailure = Failure{FailureKind::WaylandOnly, QStringLiteral("x"), QStringLiteral("capture: no X")};
    m_preview.start(kGame, false);
    // A start that fails is known at once, so no wait is needed here.
    EXPECT_FALSE(m_preview.isLive());
    EXPECT_TRUE(log().contains("live preview failed: capture: no X"));
}

}  // namespace
}  // namespace tolveramin
