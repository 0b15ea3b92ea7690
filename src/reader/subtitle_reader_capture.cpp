// The hub's capture: preparation, stills, the live preview's state, health and repair.
#include "reader/subtitle_reader_reading.h"

#include "core/diagnostics.h"
#include "platform/capture_backend.h"
#include "reader/capture_errors.h"
#include "reader/capture_repair.h"
#include "reader/game_audio.h"
#include "reader/live_preview.h"
#include "reader/pitch_monitor.h"
#include "reader/sleeper.h"

#include <QPointer>

namespace tolveramin {

namespace {

// Turns the selected source into a picture target, a preview size and a sound target, and keeps
// the capture alive while reading goes on. Each successful preparation stores its result in
// m_picture, m_previewSize and m_sound, which the stills, the live preview and the sound start
// then use. The health check decides when to probe, report a stall or ask the scan loop for a
// fresh stream; repair stops the preview and the stream before it restarts the service and
// prepares again. Coroutines here hold a copy of m_alive and look at it after a suspension before
// they touch members.
const QString kReadingPrefix = QStringLiteral("Читаю субтитры: ");
// Shown after a probe has found the capture service itself broken. kSilentStatus is for silence
// where no such verdict was reached.
const QString kStalledStatus = QStringLiteral("Захват экрана не отдаёт кадры. Нажмите «Починить захват».");
const QString kSilentStatus =
    QStringLiteral("Картинка не приходит — читать нечего. Нажмите «Починить захват» или выберите другой источник.");
// The wait before a visibility change is acted on; the state is read after it, so a quick hide and
// show ends in the final state.
constexpr double kVisibilitySettleSeconds = 0.3;
// The comparison is "less or equal": a window seen since second 100 still waits at 108.0 and gets
// its sound at the first call after that.
constexpr double kClientSoundSettleSeconds = 8.0;

// A failure that capture preparation itself describes (a vanished window, no display).
bool ownCaptureError(const Failure& failure)
{
    // NotFound counts only together with the no-display text, because the kind alone does not say
    // what was missing. Callers show these failures through CaptureErrors::statusText and put
    // their own prefix before the others.
    return failure.kind == FailureKind::WindowGone
           || (failure.kind == FailureKind::NotFound && failure.userText == CaptureErrors::kNoDisplayText);
}

}  // namespace

// There is no co_await in here, so the work is done by the time the caller gets the task. On
// failure the earlier m_picture, m_previewSize and m_sound stay as they were.
QCoro::Task<Result<void>> SubtitleReader::Reading::prepareCapture()
{
    Result<PreparedCapture> prepared = m_preparation->prepare(m_hub.selectedSource());
    if (!prepared) co_return prepared.failure();
    // m_audioPending also works as a latch: once set, further window changes do not stop the sound
    // again until startAudioWhenStreaming or stop() clears it.
    if (prepared->windowChanged && prepared->hadWindow && m_hub.m_isRunning && !m_hub.m_audioPending) {
        m_hub.m_audioPending = true;
        stopAudio();  // runs on by itself
        Diagnostics::write(QStringLiteral("audio: client window changed, detaching until stream is stable"));
    }
    m_picture = prepared->picture;
    m_previewSize = prepared->previewSize;
    m_sound = prepared->sound;
    // Must come after the assignments above, because the preview starts from m_picture.
    updateLivePreview();
    co_return Result<void>{};
}

std::optional<quint32> SubtitleReader::Reading::capturedWindowID() const
{
    return m_picture ? m_picture->windowID : std::nullopt;
}

bool SubtitleReader::Reading::streamWindowVisible() const { return m_preparation->streamWindowVisible(); }

bool SubtitleReader::Reading::livePreviewIsLive() const { return m_live && m_live->isLive(); }

void SubtitleReader::Reading::refreshStillPreview()
{
    if (!m_picture || !m_hub.m_services.capture) return;
    Result<QImage> shot = m_hub.m_services.capture->screenshot(*m_picture);
    if (!shot) return;  // the old picture stays
    // The still is stretched to exactly m_previewSize whatever its shape: with a preview of
    // 640x360, a shot of 1280x800 is squeezed to 640x360. An empty preview size leaves the shot as
    // it is.
    setPreview(shot->size() == m_previewSize || m_previewSize.isEmpty()
                   ? shot.value()
                   : shot->scaled(m_previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QCoro::Task<void> SubtitleReader::Reading::startAudioWhenStreaming()
{
    if (!m_hub.m_audioPending || !m_services.gameAudio || !m_hub.m_isRunning) co_return;
    // A client's window that has just appeared or changed first settles: its stream often
    // starts, stops and starts again while the console connects.
    if (secondsBetween(m_preparation->windowSince(), m_hub.m_clock.now()) <= kClientSoundSettleSeconds) co_return;
    // The destructor sets the shared flag to false. This copy keeps the flag itself in memory, so
    // it can still be read after Reading is gone.
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<Result<void>> attached = co_await m_services.gameAudio->startWhenStreaming(m_sound);
    // No result at all leaves m_audioPending set, so a later call tries again. A result, even a
    // failure, clears it, and the sound is then not tried again until something sets the flag
    // anew.
    if (!*alive || !attached) co_return;
    m_hub.m_audioPending = false;
    if (!*attached && m_hub.m_isRunning) {
        m_hub.setStatus(attached->failure().userText);
        Diagnostics::write(attached->failure().logText);
    }
}

// m_health decides and this method carries out. The stall and probe flags are passed in, so the
// decision rests on the hub's present state.
void SubtitleReader::Reading::checkCaptureHealth()
{
    const StreamHealthWatch::Actions actions = m_health.check(m_stream->health(), m_hub.m_streamStalled, m_probingCapture);
    if (actions.startProbe) {
        // Set before the call: a QCoro task runs at once up to its first suspension, so a quick
        // probe could clear the flag before returning. Setting it afterwards would leave it on and
        // block later probes.
        m_probingCapture = true;
        probeCapture();
    }
    // The stall flag makes this a single message for each silence, not one for each check.
    if (actions.silentSeconds && m_hub.m_isRunning && !m_hub.m_streamStalled) {
        // Not even an unchanged picture comes: the status must not go on saying it reads.
        setStreamStalled(true);
        m_hub.setStatus(kSilentStatus);
        Diagnostics::write(QStringLiteral("capture: no sign of life for %1s — told the user").arg(*actions.silentSeconds));
    }
    // The reading status returns only if a stall was shown; otherwise this would overwrite an
    // unrelated status such as a sound failure.
    if ((actions.framesBack || actions.silenceOver) && m_hub.m_streamStalled) {
        setStreamStalled(false);
        m_hub.setStatus(kReadingPrefix + m_hub.selectedSource().label());
        Diagnostics::write(QStringLiteral("capture: frames are back"));
    }
    if (actions.lostSeconds)
        Diagnostics::write(QStringLiteral("capture: no frames for %1s, restarting stream").arg(*actions.lostSeconds));
    if (actions.restartStream) m_scan->requestFreshStream();
}

QCoro::Task<void> SubtitleReader::Reading::probeCapture()
{
    const std::shared_ptr<bool> alive = m_alive;
    const CaptureHealth health = co_await m_repair->serviceWorks();
    if (!*alive) co_return;
    // Cleared ahead of the early return below, so a dropped verdict does not prevent the next
    // probe.
    m_probingCapture = false;
    // The verdict is old by the time it arrives. If reading has stopped or sinceFrame holds a
    // value by now, it is dropped.
    if (!m_hub.m_isRunning || m_stream->health().sinceFrame) co_return;
    if (health == CaptureHealth::Broken) {
        setStreamStalled(true);
        Diagnostics::write(QStringLiteral("capture: no frames anywhere — capture service stalled"));
        m_hub.setStatus(kStalledStatus);
        co_return;
    }
    Diagnostics::write(QStringLiteral("capture: window gives no frames, but capture works — waiting for the client"));
}

QCoro::Task<void> SubtitleReader::Reading::repairCapture()
{
    // The flag outlasts the suspensions below, so a second request during a repair is ignored
    // instead of restarting the service under the first.
    if (m_hub.m_isRepairingCapture) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    auto setRepairing = [this](bool on) {
        if (m_hub.m_isRepairingCapture == on) return;
        m_hub.m_isRepairingCapture = on;
        emit m_hub.isRepairingCaptureChanged();
    };
    setRepairing(true);
    m_hub.setStatus(QStringLiteral("Переподключаюсь к графическому серверу…"));
    // Preview and stream go first, so neither is running on the connection that restartService
    // replaces.
    if (m_live) m_live->stop();
    m_stream->stop();
    if (m_services.pitch) co_await m_services.pitch->stop();
    if (!*alive) co_return;
    // The result is kept for the log. Whether the repair counts as failed is decided by
    // prepareCapture below.
    const Result<void> restarted = m_repair->restartService();
    m_scan->requestFreshStream();
    setStreamStalled(false);
    m_health.setLastStreamRestart(m_hub.m_clock.now());
    if (m_live) m_live->setStalled(false);
    const Result<void> prepared = co_await prepareCapture();
    if (!*alive) co_return;
    if (!prepared) {
        const Failure& f = prepared.failure();
        m_hub.setStatus(ownCaptureError(f) || f.kind == FailureKind::WaylandOnly
                            ? CaptureErrors::statusText(f)
                            : QStringLiteral("Не удалось подключиться: ") + f.userText);
        // Without this the guard at the top would refuse every later repair.
        setRepairing(false);
        co_return;
    }
    if (!restarted) Diagnostics::write(restarted.failure().logText);
    if (m_hub.m_isRunning) {
        // The pitch monitor was stopped above, so it has to be started again here, with the
        // m_sound that prepareCapture has just refreshed.
        if (m_settings->useAudioDetection() && m_services.pitch) (void)m_services.pitch->restart(m_sound);
        m_hub.setStatus(kReadingPrefix + m_hub.selectedSource().label());
    } else {
        m_hub.setStatus(QStringLiteral("Захват перезапущен."));
    }
    setRepairing(false);
}

void SubtitleReader::Reading::capturePreview()
{
    // A running reading owns m_picture, and the end of this method clears it.
    if (m_hub.m_isRunning) return;
    Result<PreparedCapture> prepared = m_preparation->prepare(m_hub.selectedSource());
    if (!prepared) {
        // A failed shot here empties the preview, unlike refreshStillPreview, which keeps the old
        // picture.
        setPreview(QImage());
        const Failure& f = prepared.failure();
        m_hub.setStatus(ownCaptureError(f) || f.kind == FailureKind::WaylandOnly
                            ? CaptureErrors::statusText(f)
                            : QStringLiteral("Не удалось снять кадр: ") + f.userText);
        return;
    }
    m_picture = prepared->picture;
    m_previewSize = prepared->previewSize;
    m_sound = prepared->sound;
    // Has to run while m_picture is set; further down it is cleared again.
    updateLivePreview();
    if (m_hub.m_services.capture) {
        Result<QImage> shot = m_hub.m_services.capture->screenshot(*m_picture);
        if (shot) {
            setPreview(shot->scaled(m_previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        } else {
            setPreview(QImage());
            m_hub.setStatus(QStringLiteral("Не удалось снять кадр: ") + shot.failure().userText);
        }
    }
    // Idle, nothing stays prepared.
    if (!m_hub.m_isRunning) m_picture.reset();
}

void SubtitleReader::Reading::updateLivePreview()
{
    LivePreview* live = m_live;
    if (!live) return;
    // The handler is installed once. The QPointer turns null when the hub is destroyed, so a late
    // snapshot is dropped.
    if (!m_snapshotHandler) {
        m_snapshotHandler = true;
        QPointer<SubtitleReader> hub(&m_hub);
        live->onSnapshot = [this, hub](const QImage& image) {
            if (hub) setPreview(image);
        };
    }
    const bool visible = mainWindowVisible();
    const CaptureSource source = m_hub.selectedSource();
    // autoPauseReason reads the preview's motion, so with automatic pause on, the preview must go
    // on behind a hidden main window. The room effect keeps it going too.
    const bool keepForReading = m_hub.m_isRunning && (m_settings->autoPause() || m_settings->roomEffect());
    if ((clientSource(source) && !visible && !keepForReading) || !source.windowID) {
        if (live->windowID()) live->stop();
        return;
    }
    // Nothing is prepared, so there is no target to start from; a preview that already runs is
    // left alone.
    if (!m_picture || !m_picture->windowID) return;
    const bool active = m_services.applicationActive ? m_services.applicationActive() : true;
    live->start(*m_picture, !visible || !active);
}

void SubtitleReader::Reading::windowVisibilityChanged()
{
    // Self and the flag are parameters, not captures: parameters are copied into the coroutine's
    // frame, while captures would vanish with this temporary lambda at the first suspension.
    [](Reading* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        co_await self->m_sleeper.sleep(kVisibilitySettleSeconds);
        if (!*alive) co_return;
        // A prepared picture needs just the preview updated. Otherwise the capture is prepared
        // first, which updates the preview when it succeeds.
        if (self->m_picture) self->updateLivePreview();
        else (void)co_await self->prepareCapture();
    }(this, m_alive);
}

}  // namespace tolveramin
