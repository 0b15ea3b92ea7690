/*
 * Drives CaptureProbe and CaptureRepair with a fake backend and a fake clock, so that samples,
 * lost streams and server failures come exactly when a test asks for them. The probe tests call
 * begin() once and then move the clock and poll by hand; the repair test awaits serviceWorks() in
 * a coroutine while waitUntil() passes the time. A verdict is Works once a sample has come, Broken
 * when the time runs out, and Unknown when the test stream could not be set up.
 */
#include "reader/capture_repair.h"

#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "support/wait.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// ServiceUnreachable is the kind of failure the probe keeps retrying; the other kinds used below
// end it at once. The third text is the one the last test looks for in the log.
const Failure kServerGone{FailureKind::ServiceUnreachable, QStringLiteral("нет связи"), QStringLiteral("capture: X gone")};

class CaptureProbeTest : public ::testing::Test {
protected:
    void SetUp() override { m_backend.listed.displays = {{0, QRect(0, 0, 1920, 1080)}, {1, QRect(1920, 0, 1280, 1024)}}; }
    // One poll after each 0.1 s, as the probe's timer does; how many polls it took.
    int pollUntilDone(int limit = 100)
    {
        // The clock moves before each poll, so a result of 30 means 3 s of fake time. The limit of
        // 100 polls is 10 s, well past the point where the probe gives up; -1 tells of a probe
        // that did not end.
        for (int polls = 1; polls <= limit; ++polls) {
            m_clock.advance(0.1);
            m_probe.poll();
            if (m_probe.isFinished()) return polls;
        }
        return -1;
    }
    FakeCaptureBackend m_backend;
    FakeClock m_clock;
    // Declared after the backend and the clock because it is built from them and must be destroyed
    // before them.
    CaptureProbe m_probe{m_backend, m_clock};
};

TEST_F(CaptureProbeTest, AnySampleOfATinyDisplayStreamMeansCaptureWorks)
{
    m_probe.begin(false);
    ASSERT_EQ(m_backend.started().size(), 1);
    const FakeCaptureBackend::Started s = m_backend.started().first();
    EXPECT_FALSE(s.target.windowID);
    EXPECT_EQ(s.target.contentSize, QSize(1920, 1080));
    // 1920 / 12 = 160 and 1080 / 12 = 90: a small picture in the shape of the first display
    // listed.
    EXPECT_EQ(s.settings.outputSize, QSize(160, 90));
    EXPECT_DOUBLE_EQ(s.settings.minimumFrameInterval, 0.1);
    // No image comes with this sample. The verdict rests on a sample arriving, not on what it
    // shows.
    m_backend.deliver(FrameStatus::Idle);
    EXPECT_EQ(pollUntilDone(), 1);
    EXPECT_EQ(m_probe.result(), CaptureHealth::Works);
    EXPECT_EQ(m_backend.runningStreams(), 0) << "the test stream is stopped";
}

TEST_F(CaptureProbeTest, ASilentStreamIsBrokenAfterThreeSecondsAndIsStoppedAllTheSame)
{
    m_probe.begin(false);
    EXPECT_EQ(pollUntilDone(), 30);
    EXPECT_EQ(m_probe.result(), CaptureHealth::Broken);
    EXPECT_EQ(m_backend.runningStreams(), 0);
}

TEST_F(CaptureProbeTest, ATestThatCannotBeSetUpTellsNothing)
{
    struct Case {
        const char* what;
        std::function<void(FakeCaptureBackend&)> arrange;
    } cases[] = {
        {"no X session", [](FakeCaptureBackend& b) {
             b.listFailure = Failure{FailureKind::WaylandOnly, QStringLiteral("x"), QStringLiteral("x")};
         }},
        {"no display", [](FakeCaptureBackend& b) { b.listed.displays.clear(); }},
        {"stream refused", [](FakeCaptureBackend& b) {
             b.startFailure = Failure{FailureKind::Unsupported, QStringLiteral("x"), QStringLiteral("x")};
         }},
    };
    // A fresh backend for each case keeps one case's failure out of the next. The clock stands
    // still and poll() is not called, so begin() alone has to finish the probe.
    for (const Case& c : cases) {
        FakeCaptureBackend backend;
        backend.listed.displays = {{0, QRect(0, 0, 800, 600)}};
        c.arrange(backend);
        CaptureProbe probe(backend, m_clock);
        probe.begin(false);
        EXPECT_TRUE(probe.isFinished()) << c.what;
        EXPECT_EQ(probe.result(), CaptureHealth::Unknown) << c.what;
    }
}

TEST_F(CaptureProbeTest, AServerThatIsGoneIsTriedUntilTheTimeIsUp)
{
    m_backend.listFailure = kServerGone;
    m_probe.begin(false);
    EXPECT_FALSE(m_probe.isFinished());
    EXPECT_EQ(pollUntilDone(), 30);
    EXPECT_EQ(m_probe.result(), CaptureHealth::Broken);
    // begin() lists once and polls 1 to 29 list again, which makes 30; poll 30 reaches 3 s and
    // ends the probe without another try.
    EXPECT_EQ(m_backend.contentCalls(), 30) << "one try at the start and one per poll but the last";
}

TEST_F(CaptureProbeTest, AServerThatComesBackInTimeWorks)
{
    m_backend.listFailure = kServerGone;
    m_probe.begin(false);
    // Ten failed polls use up 1 s of the 3 s, so there is still time to recover.
    for (int i = 0; i < 10; ++i) {
        m_clock.advance(0.1);
        m_probe.poll();
    }
    m_backend.listFailure.reset();
    m_clock.advance(0.1);
    m_probe.poll();  // lists and starts the stream again
    ASSERT_EQ(m_backend.runningStreams(), 1);
    // The new stream loses its server once more, then a third one delivers.
    m_backend.end(kServerGone);
    m_clock.advance(0.1);
    m_probe.poll();
    // started() also counts streams that have ended: the one from 1.1 s and the one this poll
    // began at 1.2 s.
    ASSERT_EQ(m_backend.started().size(), 2);
    m_backend.deliver(FrameStatus::Complete, QImage(160, 90, QImage::Format_RGB32));
    EXPECT_GT(pollUntilDone(), 0);
    EXPECT_EQ(m_probe.result(), CaptureHealth::Works);
}

TEST(CaptureRepair, ServiceWorksAwaitsTheProbeAndRestartTellsTheRealOutcome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    FakeCaptureBackend backend;
    FakeClock clock;
    CaptureRepair repair(backend, clock);

    // Nothing to test on: known at once.
    std::optional<CaptureHealth> health;
    // A coroutine lambda reaches its captures through the lambda object, so it needs a name that
    // outlives the await; a temporary would be gone when the coroutine resumes.
    auto task = [&]() -> QCoro::Task<> { health = co_await repair.serviceWorks(); };
    task();
    ASSERT_TRUE(testing::waitUntil([&] { return health.has_value(); }));
    EXPECT_EQ(*health, CaptureHealth::Unknown);

    backend.listed.displays = {{0, QRect(0, 0, 800, 600)}};
    // Without the reset, the Unknown of the first run would satisfy the wait below at once.
    health.reset();
    task();
    // The frame needs a running stream to go to, so the stream is awaited first.
    ASSERT_TRUE(testing::waitUntil([&] { return backend.runningStreams() == 1; }));
    backend.deliver(FrameStatus::Complete, QImage(160, 90, QImage::Format_RGB32));
    ASSERT_TRUE(testing::waitUntil([&] { return health.has_value(); }));
    EXPECT_EQ(*health, CaptureHealth::Works);

    EXPECT_TRUE(repair.restartService());
    backend.reconnectFailure = kServerGone;
    const Result<void> failed = repair.restartService();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().kind, FailureKind::ServiceUnreachable);
    EXPECT_EQ(backend.reconnects(), 2);
    QFile log(dir.filePath(QStringLiteral("TOLVERAMIN/diagnostics.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("capture repair: reconnected to the display server"));
    EXPECT_TRUE(text.contains("capture repair: reconnect failed: capture: X gone"));
}

}  // namespace
}  // namespace tolveramin
