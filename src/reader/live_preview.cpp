/*
 * Keeps one capture stream of the chosen window and fans its frames out. `start` builds a sink
 * stamped with a fresh generation and gives it to the backend; frames then enter `frameArrived` on
 * the stream's thread, feed the motion meter and the scene sensor, replace the picture under the
 * lock and notify the views. Each new stream and each stop raises the generation, so a report from
 * an earlier stream can be told apart on either thread. A timer watches a new stream's first
 * seconds, and when no callback came it runs a probe whose verdict may set `stalled`.
 */
#include "reader/live_preview.h"

#include "core/diagnostics.h"
#include "reader/scene_sense.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tolveramin {

LivePreview::LivePreview(CaptureBackend& backend, Clock& clock, SceneSense& scene, QObject* parent)
    : QObject(parent), m_backend(backend), m_clock(clock), m_scene(scene), m_motion(clock)
{
    m_watch = new QTimer(this);
    m_watch->setInterval(kWatchMilliseconds);
    connect(m_watch, &QTimer::timeout, this, &LivePreview::watchStall);
}

LivePreview::~LivePreview()
{
    m_probe.reset();
    // Members are destroyed in reverse order of declaration, which would free the sink, the lock
    // and the picture while the stream could still report into them, so the stream ends here
    // first.
    m_stream.reset();
}

StreamSettings LivePreview::config(const CaptureTarget& target, bool light)
{
    const double scale = target.pixelScale > 0 ? target.pixelScale : 1.0;
    const double w = target.contentSize.width() * scale, h = target.contentSize.height() * scale;
    const double limit = light ? 320 : 960;
    // A 1920-wide window at scale 2 is 3840 pixels wide, so full mode gets f = 960 / 3840 = 0.25.
    // Capping at 1.0 keeps small windows from being enlarged, and a width of 1 or less skips the
    // division.
    const double f = w <= 1 ? 1.0 : std::min(limit / w, 1.0);
    StreamSettings settings;
    settings.outputSize = QSize(std::max(2, int(w * f)), std::max(2, int(h * f)));
    settings.minimumFrameInterval = light ? 1.0 / 4 : 1.0 / 15;
    settings.threadName = QString::fromLatin1(kThreadName);
    return settings;
}

void LivePreview::setLive(bool live)
{
    if (m_isLive == live) return;
    m_isLive = live;
    emit isLiveChanged();
}

void LivePreview::setStalled(bool stalled)
{
    if (m_stalled == stalled) return;
    m_stalled = stalled;
    emit stalledChanged();
}

void LivePreview::start(const CaptureTarget& target, bool light)
{
    // `stop` and `setLive` below emit signals, and a handler connected directly could call `start`
    // again before this call has finished.
    if (m_starting) return;
    if (m_windowID && target.windowID == m_windowID && m_stream) {
        if (light == m_light) return;
        // Same window: only the stream's size and rate change.
        const Result<void> updated = m_stream->update(config(m_target, light));
        m_light = light;
        Diagnostics::write(light ? QStringLiteral("live preview mode light") : QStringLiteral("live preview mode full"));
        if (!updated) Diagnostics::write(QStringLiteral("live preview mode change failed: ") + updated.failure().logText);
        return;
    }

    m_starting = true;
    stop();
    const StreamSettings settings = config(target, light);
    m_light = light;
    m_target = target;
    // Counted from here: the new stream may call back before startStream returns.
    const quint64 generation = ++m_generation;
    // Cleared before the stream exists, because the stall watch reads zero as "no sign of life"
    // and the first callback may come early.
    m_rawCallbacks = 0;
    setStalled(false);
    auto output = std::make_unique<Output>(*this, generation);
    Result<std::unique_ptr<CaptureStream>> started = m_backend.startStream(target, settings, *output);
    if (!started) {
        Diagnostics::write(QStringLiteral("live preview failed: ") + started.failure().logText);
        setLive(false);
        m_starting = false;
        return;
    }
    m_stream = std::move(started.value());
    m_output = std::move(output);
    m_windowID = target.windowID;
    {
        const std::lock_guard guard(m_lock);
        // Makes the first complete frame after this due as a snapshot at once.
        m_lastSnapshot = kDistantPast;
    }
    m_framesShown = 0;
    setLive(true);
    Diagnostics::write(QStringLiteral("live preview started %1x%2")
                           .arg(settings.outputSize.width())
                           .arg(settings.outputSize.height()));
    // Stillness counts from this stream on, not from the previous window's picture.
    m_motion.reset();
    m_startedAt = m_clock.now();
    m_probe.reset();
    m_watch->start();
    m_starting = false;
}

void LivePreview::stop()
{
    if (m_stream) Diagnostics::write(QStringLiteral("live preview stop"));
    // A later report of this stream belongs to no current stream.
    ++m_generation;
    m_watch->stop();
    m_probe.reset();
    // Moved out first, so handlers of the signals below already find no stream here. At the end
    // the stream goes before the sink it reports into.
    std::unique_ptr<CaptureStream> stream = std::move(m_stream);
    std::unique_ptr<Output> output = std::move(m_output);
    m_windowID.reset();
    setLive(false);
    {
        const std::lock_guard guard(m_lock);
        m_latest = QImage();
    }
    // Emitted outside the lock: a directly connected view may call `latestFrame`, which takes the
    // same non-recursive mutex.
    emit frameReady();
    stream.reset();
    output.reset();
}

QImage LivePreview::latestFrame() const
{
    const std::lock_guard guard(m_lock);
    // The copy shares its pixels with `m_latest` through QImage's reference count, so the lock is
    // held only briefly.
    return m_latest;
}

void LivePreview::frameArrived(quint64 generation, FrameStatus status, const QImage& image)
{
    if (generation != m_generation.load()) return;
    const int callbacks = ++m_rawCallbacks;
    // Any report counts as life, even an idle one without a picture. `setStalled` belongs to the
    // main thread, hence the queued call.
    if (callbacks == 1) {
        QPointer<LivePreview> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self) self->setStalled(false);
        }, Qt::QueuedConnection);
    }
    const bool complete = status == FrameStatus::Complete && !image.isNull();
    // Reports logged ever further apart (the 1st, 2nd, 4th, 8th, …): a stream that runs for
    // hours adds a line now and then, not one a minute.
    if ((callbacks & (callbacks - 1)) == 0) {
        Diagnostics::write(QStringLiteral("live preview callback %1 status %2 image %3")
                               .arg(callbacks)
                               .arg(status == FrameStatus::Complete ? QStringLiteral("complete") : QStringLiteral("idle"),
                                    image.isNull() ? QStringLiteral("false") : QStringLiteral("true")));
    }
    if (!complete) return;

    m_motion.ingest(image);
    m_scene.ingest(image);
    bool snapshot = false;
    bool changed = true;
    {
        const std::lock_guard guard(m_lock);
        // An unchanged picture (a still menu, a paused game) asks nobody to redraw.
        changed = m_latest.isNull() || m_latest != image;
        m_latest = image;
        const SteadyTime now = m_clock.now();
        // Decided under the lock because `start` resets this time from the main thread. It does
        // not depend on `changed`, so a still picture yields snapshots too.
        if (secondsBetween(m_lastSnapshot, now) > kSnapshotSeconds) {
            m_lastSnapshot = now;
            snapshot = true;
        }
    }
    if (changed) emit frameReady();
    // Powers of two between 1 and `kLogEvery` (900) are left out, so the log gets frames 1, 1024,
    // 2048, 4096 and so on.
    const int shown = ++m_framesShown;
    // Spaced ever wider: 1, 2, 4, … frames.
    if ((shown & (shown - 1)) == 0 && (shown == 1 || shown >= kLogEvery))
        Diagnostics::write(QStringLiteral("live preview frames %1, %2x%3").arg(shown).arg(image.width()).arg(image.height()));
    if (snapshot) {
        QPointer<LivePreview> self(this);
        QMetaObject::invokeMethod(this, [self, generation, image] {
            // A late frame of an older stream never replaces a newer picture.
            if (!self || generation != self->m_generation.load()) return;
            if (self->onSnapshot) self->onSnapshot(image);
        }, Qt::QueuedConnection);
    }
}

void LivePreview::streamStopped(quint64 generation, const Failure& why)
{
    Diagnostics::write(QStringLiteral("live preview stopped: ") + why.logText);
    QPointer<LivePreview> self(this);
    QMetaObject::invokeMethod(this, [self, generation] {
        // Tested on the main thread, where `start` and `stop` run, so a restart that came in
        // between turns this into a no-op. `m_stream` is also null when the stream reported its
        // end but `startStream` then failed.
        if (!self || generation != self->m_generation.load() || !self->m_stream) return;
        // Ended on the main thread: the stream's own thread cannot end itself.
        self->m_watch->stop();
        self->m_stream.reset();
        self->m_output.reset();
        self->m_windowID.reset();
        self->setLive(false);
    }, Qt::QueuedConnection);
}

void LivePreview::watchStall()
{
    if (!m_stream || m_probe) {
        m_watch->stop();
        return;
    }
    // Ticks before 4 s only wait. The first one after that ends the timer whatever it finds, so
    // each stream is judged once.
    if (secondsBetween(m_startedAt, m_clock.now()) < kStallSeconds) return;
    m_watch->stop();
    if (m_rawCallbacks.load() != 0) return;
    // Not a single sign of life: is it this window, or capture as such?
    const quint64 generation = m_generation.load();
    m_probe = std::make_unique<CaptureProbe>(m_backend, m_clock);
    // Queued because `probeFinished` destroys the probe; a direct call would delete it in the
    // middle of its own signal.
    connect(m_probe.get(), &CaptureProbe::finished, this,
            [this, generation](CaptureHealth health) { probeFinished(generation, health); }, Qt::QueuedConnection);
    m_probe->begin();
}

void LivePreview::probeFinished(quint64 generation, CaptureHealth health)
{
    m_probe.reset();
    // The stream may have been replaced, ended or come to life while the probe ran; the verdict
    // then no longer applies.
    if (generation != m_generation.load() || !m_stream || m_rawCallbacks.load() != 0) return;
    switch (health) {
    case CaptureHealth::Works:
        Diagnostics::write(QStringLiteral("live preview: window gives no frames, but capture works"));
        break;
    case CaptureHealth::Broken:
        setStalled(true);
        Diagnostics::write(QStringLiteral("live preview: no frames anywhere — capture service stalled"));
        break;
    case CaptureHealth::Unknown:
        Diagnostics::write(QStringLiteral("live preview: window gives no frames; capture could not be tested"));
        break;
    }
}

}  // namespace tolveramin
