/*
 * Finds out within a time limit whether the display can be captured, by starting a small stream
 * and waiting for its first sample. The stream's thread only sets atomic flags in the sink, and
 * poll() reads them on its own thread. setUp() runs from begin() and again from poll() while the
 * server is lost, but the start time stays that of begin(), so retries do not extend the limit.
 */
#include "reader/capture_probe.h"

#include <QTimer>

namespace tolveramin {

const char* captureHealthText(CaptureHealth health)
{
    switch (health) {
    case CaptureHealth::Works: return "works";
    case CaptureHealth::Broken: return "broken";
    case CaptureHealth::Unknown: break;
    }
    return "unknown";
}

// Receives the test stream's samples on the stream's thread; any sample at all counts.
class CaptureProbe::Sink final : public CaptureSink {
public:
    void frameArrived(FrameStatus, const QImage&) override { got.store(true, std::memory_order_release); }
    void streamStopped(const Failure& why) override
    {
        if (why.kind == FailureKind::ServiceUnreachable) lost.store(true, std::memory_order_release);
        else ended.store(true, std::memory_order_release);
    }
    std::atomic<bool> got{false};
    std::atomic<bool> lost{false};   // the server went away: try again
    std::atomic<bool> ended{false};  // the test itself cannot go on
};

CaptureProbe::CaptureProbe(CaptureBackend& backend, Clock& clock, QObject* parent)
    : QObject(parent), m_backend(backend), m_clock(clock)
{
}

CaptureProbe::~CaptureProbe()
{
    // The stream goes before the sink it reports to.
    m_stream.reset();
}

// True also covers an unreachable server: no stream exists then, but m_serverDown makes the next
// poll try again. False ends the test as Unknown.
bool CaptureProbe::setUp()
{
    // The old stream reports to the old sink, so it must go before the sink is replaced. The new
    // sink starts with clear flags; a stale lost flag would restart the stream on every poll.
    m_stream.reset();
    m_sink = std::make_unique<Sink>();
    Result<CaptureContent> content = m_backend.content();
    if (!content) {
        m_serverDown = content.failure().kind == FailureKind::ServiceUnreachable;
        return m_serverDown;
    }
    m_serverDown = false;
    if (content->displays.isEmpty()) return false;
    const CaptureDisplay& display = content->displays.first();
    const CaptureTarget target{std::nullopt, display.displayID, display.frame.topLeft(), display.frame.size(), 1.0};
    StreamSettings settings;
    settings.outputSize = QSize(160, 90);
    settings.minimumFrameInterval = 0.1;
    settings.threadName = QStringLiteral("tolveramin.capture-probe");
    Result<std::unique_ptr<CaptureStream>> stream = m_backend.startStream(target, settings, *m_sink);
    if (!stream) {
        m_serverDown = stream.failure().kind == FailureKind::ServiceUnreachable;
        return m_serverDown;
    }
    m_stream = std::move(stream.value());
    return true;
}

void CaptureProbe::begin(bool timer)
{
    m_began = m_clock.now();
    if (!setUp()) {
        finish(CaptureHealth::Unknown);
        return;
    }
    if (timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kPollMilliseconds);
        connect(m_timer, &QTimer::timeout, this, &CaptureProbe::poll);
        m_timer->start();
    }
}

void CaptureProbe::poll()
{
    if (m_finished) return;
    // A sample is looked for before the time is checked, so one that arrived just ahead of a late
    // poll still counts as Works.
    if (m_sink && m_sink->got.load(std::memory_order_acquire)) {
        finish(CaptureHealth::Works);
        return;
    }
    if (m_sink && m_sink->ended.load(std::memory_order_acquire)) {
        finish(CaptureHealth::Unknown);
        return;
    }
    if (secondsBetween(m_began, m_clock.now()) >= kSeconds) {
        finish(CaptureHealth::Broken);
        return;
    }
    if (m_serverDown || (m_sink && m_sink->lost.load(std::memory_order_acquire))) {
        if (!setUp()) finish(CaptureHealth::Unknown);
    }
}

void CaptureProbe::finish(CaptureHealth health)
{
    if (m_timer) m_timer->stop();
    m_stream.reset();
    // The result is stored before the signal so that a slot can read it, and m_finished turns
    // later polls into no-ops.
    m_finished = true;
    m_result = health;
    emit finished(health);
}

}  // namespace tolveramin
