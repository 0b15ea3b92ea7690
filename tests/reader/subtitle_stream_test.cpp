/*
 * Tests SubtitleStream, which keeps a capture aimed at one zone of a window and hands its frames
 * out to a polling reader. Most tests push frames or failures in through a fake backend and then
 * look at nextFrame, health and the settings the backend received. A fake clock makes the ages
 * exact. The static helpers are tested without a stream: config turns a zone into capture
 * settings, signature reduces a picture to counts of bright pixels, and distance compares two such
 * fingerprints.
 */
#include "reader/subtitle_stream.h"

#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "support/qt_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace tolveramin {
namespace {

// The colours are given without alpha, which Format_RGB32 ignores. Images compare by content, so
// frames of different colours can be told apart.
QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

const CaptureTarget kWindow{quint32(0x1a00005), 0, {}, QSize(1280, 720), 1.0};
// Zones are fractions of the content with the origin at the lower left, while capture rectangles
// count from the top.
const QRectF kZone(0.1, 0.05, 0.8, 0.2);

// The stream is given the backend and the clock, so it is declared after them and destroyed before
// them. The data directory is redirected because the stream writes to the diagnostics log.
class SubtitleStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    }
    QTemporaryDir m_dir;
    FakeCaptureBackend m_backend;
    FakeClock m_clock;
    SubtitleStream m_stream{m_backend, m_clock};
};

TEST(SubtitleStreamConfig, CapturesTheZoneAtTheContentsOwnDensityAndNeverUnderTwoPixels)
{
    struct Case {
        QSize content;
        // Pixels per point: it enlarges the output but not the source rectangle. At 2.0 a source
        // of 750 × 125 points gives 1500 × 250 pixels.
        double scale;
        // The vertical axis is flipped on the way to the source. A zone at y 0.25 with height 0.25
        // starts at (1 - 0.25 - 0.25) · 500 = 250 from the top.
        QRectF roi;
        // Edges are rounded outward, not the width: 100.5 to 300.5 becomes 100 to 301, which is
        // 201 points.
        QRect source;
        // Each side is at least two pixels even when the source is one point high or empty. The
        // source rectangle itself is not enlarged.
        QSize output;
    } cases[] = {
        {QSize(1000, 500), 2.0, QRectF(0.125, 0.25, 0.75, 0.25), QRect(125, 250, 750, 125), QSize(1500, 250)},
        {QSize(1000, 500), 1.0, QRectF(0, 0, 1, 1), QRect(0, 0, 1000, 500), QSize(1000, 500)},
        // Rounded outward to whole points.
        {QSize(1000, 500), 1.0, QRectF(0.1005, 0.0, 0.2, 0.1), QRect(100, 450, 201, 50), QSize(201, 50)},
        {QSize(1000, 500), 1.0, QRectF(0.5, 0.5, 0.2, 0.002), QRect(500, 249, 200, 1), QSize(200, 2)},
        {QSize(1000, 500), 1.0, QRectF(0.5, 0.5, 0, 0), QRect(500, 250, 0, 0), QSize(2, 2)},
    };
    for (const Case& c : cases) {
        const StreamSettings s = SubtitleStream::config(CaptureTarget{1u, 0, {}, c.content, c.scale}, c.roi);
        EXPECT_EQ(s.sourceRect, c.source) << c.roi.y();
        EXPECT_EQ(s.outputSize, c.output) << c.roi.y();
        // At most ten frames a second.
        EXPECT_DOUBLE_EQ(s.minimumFrameInterval, 0.1);
        EXPECT_EQ(s.threadName, QStringLiteral("tolveramin.subtitle-stream"));
    }
}

// A frame is given out at most twice: once when it is new and once more as a repeat. After that
// nextFrame returns nothing until another picture arrives.
TEST_F(SubtitleStreamTest, HandsEachFrameOutAsNewThenAsARepeatThenNothing)
{
    EXPECT_FALSE(m_stream.nextFrame());
    ASSERT_TRUE(m_stream.start(kWindow, kZone));
    EXPECT_FALSE(m_stream.nextFrame());
    const QImage first = solid(8, 8, 0xff0000), second = solid(8, 8, 0x00ff00), third = solid(8, 8, 0x0000ff);

    m_backend.deliver(FrameStatus::Complete, first);
    EXPECT_EQ(m_stream.nextFrame(), first);
    EXPECT_EQ(m_stream.nextFrame(), first);
    EXPECT_FALSE(m_stream.nextFrame());
    EXPECT_FALSE(m_stream.nextFrame());

    // A frame between the new hand-out and the repeat comes out as new, and gets its repeat.
    m_backend.deliver(FrameStatus::Complete, second);
    EXPECT_EQ(m_stream.nextFrame(), second);
    m_backend.deliver(FrameStatus::Complete, third);
    EXPECT_EQ(m_stream.nextFrame(), third);
    EXPECT_EQ(m_stream.nextFrame(), third);
    EXPECT_FALSE(m_stream.nextFrame());

    // Pictureless samples never reach the slot.
    m_backend.deliver(FrameStatus::Idle);
    // Complete, but with a null image: the status alone doesn't make it a frame.
    m_backend.deliver(FrameStatus::Complete, QImage());
    EXPECT_FALSE(m_stream.nextFrame());
    // Counts delivered pictures, not hand-outs: three frames arrived and were given out five
    // times. Reading the counter resets it, so the next call returns 0.
    EXPECT_EQ(m_stream.takeFrameCount(), 3);
    EXPECT_EQ(m_stream.takeFrameCount(), 0);
}

TEST_F(SubtitleStreamTest, StartingAgainEndsTheOldCaptureAndEmptiesTheSlot)
{
    ASSERT_TRUE(m_stream.start(kWindow, kZone));
    // This frame is never fetched. It shows the old zone, so it must not come out after the
    // restart.
    m_backend.deliver(FrameStatus::Complete, solid(4, 4, 0xffffff));
    const QRectF zone(0, 0, 1, 0.3);
    ASSERT_TRUE(m_stream.start(kWindow, zone));
    EXPECT_FALSE(m_stream.nextFrame());
    ASSERT_EQ(m_backend.started().size(), 2);
    EXPECT_FALSE(m_backend.started().at(0).running);
    EXPECT_EQ(m_backend.runningStreams(), 1);
    // The lowest 0.3 of 720 rows is 216 rows, starting at 720 - 216 = 504.
    EXPECT_EQ(m_backend.started().at(1).settings.sourceRect, QRect(0, 504, 1280, 216));
    EXPECT_EQ(m_stream.roi(), zone);

    const QImage next = solid(4, 4, 0x101010);
    m_backend.deliver(FrameStatus::Complete, next);
    EXPECT_EQ(m_stream.nextFrame(), next);

    // `next` has been handed out once and its repeat is still due. Stopping drops it, unlike a
    // stream that ends by itself.
    m_stream.stop();
    EXPECT_FALSE(m_stream.running());
    EXPECT_FALSE(m_stream.nextFrame());
    EXPECT_EQ(m_backend.runningStreams(), 0);
}

TEST_F(SubtitleStreamTest, AFailedStartLeavesTheStreamIdle)
{
    m_backend.startFailure = Failure{FailureKind::WaylandOnly, QStringLiteral("нужен X11"), QStringLiteral("capture: no X")};
    const Result<void> started = m_stream.start(kWindow, kZone);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.failure().kind, FailureKind::WaylandOnly);
    EXPECT_FALSE(m_stream.running());
    EXPECT_EQ(m_stream.health().sinceFrame, std::nullopt);
    // With no successful start to count from, sinceStart is a huge value, so a failed start can't
    // be mistaken for a fresh one.
    EXPECT_GT(m_stream.health().sinceStart, 1e6);
}

TEST_F(SubtitleStreamTest, UpdateReaimsARunningCaptureOnlyAndKeepsTheOldZoneOnFailure)
{
    // Without a running capture, update succeeds but does nothing: no stream is started and the
    // zone is not remembered.
    ASSERT_TRUE(m_stream.update(QRectF(0, 0, 1, 1)));
    EXPECT_TRUE(m_backend.started().isEmpty());
    EXPECT_EQ(m_stream.roi(), QRectF());

    ASSERT_TRUE(m_stream.start(kWindow, kZone));
    const QRectF lower(0, 0, 1, 0.1);
    ASSERT_TRUE(m_stream.update(lower));
    ASSERT_EQ(m_backend.started().at(0).updates.size(), 1);
    // The lowest tenth of 720 rows: 72 rows starting at 648. The running stream is re-aimed, with
    // no second one started.
    EXPECT_EQ(m_backend.started().at(0).updates.first().sourceRect, QRect(0, 648, 1280, 72));
    EXPECT_EQ(m_stream.roi(), lower);

    m_backend.updateFailure = Failure{FailureKind::Unknown, QStringLiteral("нет"), QStringLiteral("update refused")};
    EXPECT_FALSE(m_stream.update(kZone));
    // The zone changes only after the backend has accepted the update, so roi() keeps naming what
    // is really being captured.
    EXPECT_EQ(m_stream.roi(), lower);
    EXPECT_EQ(m_backend.runningStreams(), 1);
}

TEST_F(SubtitleStreamTest, HealthCountsSignsOfLifeSinceTheLastStart)
{
    EXPECT_GT(m_stream.health().sinceStart, 1e6);
    EXPECT_EQ(m_stream.health().sinceFrame, std::nullopt);
    ASSERT_TRUE(m_stream.start(kWindow, kZone));
    m_clock.advance(4.5);
    EXPECT_DOUBLE_EQ(m_stream.health().sinceStart, 4.5);
    EXPECT_EQ(m_stream.health().sinceFrame, std::nullopt);
    // A sample without a picture is still a sign of life.
    m_backend.deliver(FrameStatus::Idle);
    m_clock.advance(1.25);
    EXPECT_DOUBLE_EQ(*m_stream.health().sinceFrame, 1.25);
    // A restart sets both ages back. If the last frame's age were kept, the new capture would seem
    // to have delivered already.
    ASSERT_TRUE(m_stream.start(kWindow, kZone));
    EXPECT_DOUBLE_EQ(m_stream.health().sinceStart, 0.0);
    EXPECT_EQ(m_stream.health().sinceFrame, std::nullopt);
}

TEST_F(SubtitleStreamTest, AStreamThatEndsByItselfGoesIdleKeepsItsFrameAndIsLogged)
{
    ASSERT_TRUE(m_stream.start(kWindow, kZone));
    const QImage frame = solid(4, 4, 0xffffff);
    m_backend.deliver(FrameStatus::Complete, frame);
    // The first text is for the user, the second is the technical detail. Only the second is
    // looked for in the log below.
    m_backend.end(Failure{FailureKind::WindowGone, QStringLiteral("Окно закрылось."), QStringLiteral("capture: window 0x1a00005 gone")});
    EXPECT_FALSE(m_stream.running());
    // The last picture was captured before the window closed, so it can still be fetched.
    EXPECT_EQ(m_stream.nextFrame(), frame);
    // Idle now: an update does nothing.
    ASSERT_TRUE(m_stream.update(QRectF(0, 0, 1, 1)));
    EXPECT_TRUE(m_backend.started().at(0).updates.isEmpty());

    QFile log(m_dir.filePath(QStringLiteral("TOLVERAMIN/diagnostics.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("subtitle stream stopped: capture: window 0x1a00005 gone"));
}

// A fingerprint has 12 rows of 48 cells, 576 in all. Sampling 72 rows by 384 columns puts 6 · 8 =
// 48 samples in each cell, which is the count for a white picture of either size.
TEST(SubtitleStreamSignature, CountsBrightPixelsOfAboutSeventyTwoRowsByThreeHundredEightyFourColumns)
{
    auto every = [](const Fingerprint& f, quint16 value) {
        return std::all_of(f.begin(), f.end(), [&](quint16 c) { return c == value; });
    };
    EXPECT_TRUE(every(SubtitleStream::signature(solid(384, 72, 0xffffff)), 48));
    EXPECT_TRUE(every(SubtitleStream::signature(solid(1920, 1080, 0xffffff)), 48));  // steps of 15 rows, 5 columns
    // 190 is still dark and 191 is bright, as the single pixels below show.
    EXPECT_TRUE(every(SubtitleStream::signature(solid(1920, 1080, qRgb(190, 190, 190))), 0));
    EXPECT_TRUE(every(SubtitleStream::signature(QImage()), 0));

    QImage dark = solid(384, 72, 0x000000);
    dark.setPixel(0, 0, qRgb(0, 0, 191));       // blue alone is enough
    dark.setPixel(383, 71, qRgb(191, 0, 0));
    dark.setPixel(200, 40, qRgb(0, 255, 0));
    const Fingerprint f = SubtitleStream::signature(dark);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[575], 1);
    EXPECT_EQ(f[6 * 48 + 25], 1);  // row 40·12/72 = 6, column 200·48/384 = 25
    // The sum proves that the three pixels lit those three cells and nothing else.
    EXPECT_EQ(std::accumulate(f.begin(), f.end(), 0), 3);

    // A small zone is read pixel by pixel; other pixel formats are read too.
    const Fingerprint small = SubtitleStream::signature(solid(48, 12, 0xffffff).convertToFormat(QImage::Format_RGB888));
    EXPECT_TRUE(every(small, 1));
}

// The expected values are the summed cell differences divided by the summed larger cells. For {2,
// 0} and {1, 1} that is (1 + 1) / (2 + 1) = 2/3. Two dark fingerprints would divide zero by zero,
// so their distance is fixed at 0.
TEST(SubtitleStreamDistance, IsZeroForEqualAndOneForDisjointFingerprints)
{
    Fingerprint zeros{}, some{}, other{};
    some[3] = 10;
    other[4] = 7;
    Fingerprint half = some;
    half[3] = 5;
    const std::vector<quint16> shortA{2, 0}, shortB{1, 1};
    struct Case {
        // The spans only view the arrays above, so those must outlive the table. The order matters
        // when lengths differ: the cells of `a` are the ones compared, so an empty `a` gives 0.
        std::span<const quint16> a, b;
        double distance;
    } cases[] = {
        {zeros, zeros, 0.0}, {zeros, some, 1.0}, {some, zeros, 1.0}, {some, some, 0.0},
        {some, other, 1.0},  {some, half, 0.5},  {shortA, shortB, 2.0 / 3.0},
        {{}, some, 0.0},
        {some, std::span<const quint16>(shortA), 1.0},  // missing cells of b count as dark
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(SubtitleStream::distance(c.a, c.b), c.distance);
}

}  // namespace
}  // namespace tolveramin
