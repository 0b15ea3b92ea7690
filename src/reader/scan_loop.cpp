#include "reader/scan_loop.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "platform/thermal_state.h"
#include "reader/capture_errors.h"
#include "reader/pitch_monitor.h"
#include "reader/reading_settings.h"
#include "reader/sleeper.h"
#include "reader/streaming_app.h"
#include "reader/zone_reader.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

ScanLoop::ScanLoop(Clock& clock, Sleeper& sleeper, const ReadingSettings& settings, SubtitleStream& stream,
                   ZoneReader& zoneReader, ScanHost& host)
    : m_clock(clock), m_sleeper(sleeper), m_settings(settings), m_stream(stream), m_zoneReader(zoneReader),
      m_host(host)
{
}

ScanLoop::~ScanLoop() { *m_alive = false; }

double ScanLoop::recognitionInterval(bool video, bool hot, int sameResults)
{
    if (video) return hot ? 0.25 : 0.0;
    if (hot) return 0.33;
    return sameResults >= 3 ? 0.4 : 0.2;
}

QStringList ScanLoop::recognitionLanguages(const ReadingSettings& settings)
{
    if (settings.videoMode()) {
        if (const std::optional<QString> language = settings.videoRecognitionLanguage()) return {*language};
        return {QStringLiteral("en-US"), QStringLiteral("ru-RU"), QStringLiteral("uk-UA"), QStringLiteral("de-DE"),
                QStringLiteral("fr-FR"), QStringLiteral("es-ES"), QStringLiteral("it-IT"), QStringLiteral("pt-BR")};
    }
    const QString subtitles = settings.gameSubtitles();
    if (subtitles == QLatin1String("en")) return {QStringLiteral("en-US"), QStringLiteral("ru-RU")};
    if (settings.dubLanguage() != DubLanguage::Ukrainian || subtitles == QLatin1String("ru"))
        return {QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    if (subtitles == QLatin1String("uk"))
        return {QStringLiteral("uk-UA"), QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    return {QStringLiteral("ru-RU"), QStringLiteral("uk-UA"), QStringLiteral("en-US")};
}

void ScanLoop::resetForStart()
{
    m_lastFrame = m_clock.now();
    m_lastSignature.reset();
    m_lastCandidate.clear();
}

void ScanLoop::start()
{
    ++m_generation;
    m_lastPrepare = m_clock.now();
    run(m_generation);  // runs on by itself; it ends when the generation moves on
}

void ScanLoop::cancel()
{
    ++m_generation;
    m_looping = false;
    m_streamAimed = false;
    m_streamWindowID.reset();
}

QCoro::Task<void> ScanLoop::run(quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    m_looping = true;
    for (;;) {
        co_await Sleeper::nextTurn();
        if (stale(alive, generation) || !m_host.isRunning()) break;
        if (onTick) onTick();
        co_await stepBody(generation);
    }
    if (*alive && generation == m_generation) m_looping = false;
}

QCoro::Task<ScanLoop::StepEnd> ScanLoop::step() { return stepBody(m_generation); }

void ScanLoop::repeatLastText(double interval)
{
    // The picture is unchanged, so is its text: line assembly gets it again at the pace of
    // recognition, without recognising it. It needs these reads to confirm a line and to see
    // it settle; a subtitle on a still background would otherwise never be voiced.
    const SteadyTime now = m_clock.now();
    if (secondsBetween(m_lastHandOff, now) < std::max(interval, kRepeatSeconds)) return;
    m_lastHandOff = now;
    m_host.handleCandidate(m_lastCandidate);
}

void ScanLoop::refreshPitch()
{
    if (!m_pitch || !m_settings.useAudioDetection()) return;
    const SteadyTime now = m_clock.now();
    if (secondsBetween(m_lastPitchShown, now) <= kPitchSeconds) return;
    m_lastPitchShown = now;
    const std::optional<float> estimate = m_pitch->estimate(kPitchWindowSeconds);
    const std::optional<float> shown = m_host.detectedPitch();
    if (estimate) {
        if (!shown || std::abs(*shown - *estimate) >= kPitchChangeHz) m_host.setDetectedPitch(estimate);
    } else if (shown) {
        m_host.setDetectedPitch(std::nullopt);
    }
}

QCoro::Task<ScanLoop::StepEnd> ScanLoop::stepBody(quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    auto wait = [&](double seconds) { return m_sleeper.sleep(seconds); };
    ++m_steps;

    // 1. A streaming client's window is found anew now and then: clients replace it.
    const CaptureSource source = m_host.selectedSource();
    if (source.windowID && matchStreamingApp(source.bundleID, source.appName)) {
        const double every = m_host.autoPaused() ? kPausedPrepareSeconds : kPrepareSeconds;
        if (secondsBetween(m_lastPrepare, m_clock.now()) > every) {
            m_lastPrepare = m_clock.now();
            const Result<void> prepared = co_await m_host.prepareCapture();
            if (stale(alive, generation)) co_return StepEnd::Cancelled;
            if (prepared) {
                if (m_clientWindowLost) {
                    m_clientWindowLost = false;
                    Diagnostics::write(QStringLiteral("client window is back — continuing"));
                }
            } else if (prepared.failure().kind == FailureKind::WindowGone) {
                if (!m_clientWindowLost)
                    Diagnostics::write(QStringLiteral("client window gone — pausing until it reconnects"));
                m_clientWindowLost = true;
            }
        }
    }

    // 2. The automatic pause.
    if (const std::optional<QString> reason = m_host.autoPauseReason()) {
        const std::optional<QString> current = m_host.autoPaused();
        if (!current) {
            m_host.setAutoPaused(reason);
            // The first frame after the pause is recognised even when it equals the last one.
            m_lastSignature.reset();
            m_lastCandidate.clear();
            Diagnostics::write(QStringLiteral("auto-pause: ") + *reason);
        } else if (*current != *reason) {
            m_host.setAutoPaused(reason);
        }
        m_host.setStatus(QStringLiteral("Пауза: ") + *reason);
        if ((!m_host.streamWindowVisible() || m_clientWindowLost) && m_stream.running()) {
            m_stream.stop();
            m_streamAimed = false;
        }
        co_await wait(kPausedWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::Paused;
    }
    if (m_host.autoPaused()) {
        m_host.setAutoPaused(std::nullopt);
        m_host.setStatus(QStringLiteral("Читаю субтитры: ") + m_host.selectedSource().label());
        Diagnostics::write(QStringLiteral("auto-pause: resumed"));
    }

    // 3. The subtitle stream, aimed at the zone.
    const std::optional<CaptureTarget> target = m_host.captureTarget();
    if (!m_host.isRunning() || !target) {
        co_await wait(kNotReadyWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::NotReady;
    }
    const QRectF zone = m_settings.subtitleROI();
    const std::optional<quint32> captured = m_host.capturedWindowID();
    Result<void> aimed;
    if (m_streamAimed && m_streamWindowID == captured && m_stream.running()) {
        if (m_stream.roi() != zone) aimed = m_stream.update(zone);
    } else {
        aimed = m_stream.start(*target, zone);
        if (aimed) {
            m_streamAimed = true;
            m_streamWindowID = captured;
        }
    }
    if (!aimed) {
        m_streamAimed = false;
        m_host.setStatus(QStringLiteral("Не удалось запустить поток кадров: ") + aimed.failure().userText);
        Diagnostics::write(aimed.failure().logText);
        co_await wait(kStreamFailedWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::StreamFailed;
    }
    m_host.checkCaptureHealth();
    co_await m_host.startAudioWhenStreaming();
    if (stale(alive, generation)) co_return StepEnd::Cancelled;

    // 4. The still preview, while the live preview does not show the window.
    if (!m_host.livePreviewIsLive() && secondsBetween(m_lastPreview, m_clock.now()) > kStillSeconds) {
        m_lastPreview = m_clock.now();
        m_host.refreshStillPreview();
    }

    // 5. The pitch read-out.
    refreshPitch();

    // 6. The newest frame; else the one whose recognition was given up, once that ended.
    std::optional<QImage> frame = m_stream.nextFrame();
    if (frame) {
        m_retryFrame.reset();
        m_lastFrame = m_clock.now();
    }
    else if (m_retryFrame && !m_ocrBusy) frame = std::exchange(m_retryFrame, std::nullopt);
    if (!frame) {
        // A still picture sends no new frames: its text is as it was.
        if (m_lastSignature)
            repeatLastText(recognitionInterval(m_settings.videoMode(), m_thermal && m_thermal->runsHot(), m_sameOCRCount));
        co_await wait(secondsBetween(m_lastFrame, m_clock.now()) > kStillAfterSeconds ? kStillNoFrameWait : kNoFrameWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::NoFrame;
    }

    // 7. The fingerprint: an empty zone, or an unchanged one, needs no recognition.
    const Fingerprint signature = SubtitleStream::signature(*frame);
    const auto lit = std::count_if(signature.begin(), signature.end(), [](quint16 c) { return c != 0; });
    if (lit < kEmptyCells) {
        ++m_counters.skipCount;
        ++m_counters.emptyFrames;
        m_lastSignature.reset();
        m_lastCandidate.clear();
        m_host.handleCandidate(QString());
        co_await wait(kEmptyWait);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
        m_host.logSpeed(m_counters);
        co_return StepEnd::EmptyZone;
    }
    const bool video = m_settings.videoMode();
    const bool hot = m_thermal && m_thermal->runsHot();
    const double interval = recognitionInterval(video, hot, m_sameOCRCount);
    if (m_lastSignature && SubtitleStream::distance(signature, *m_lastSignature) < SubtitleStream::kUnchangedDistance) {
        ++m_counters.skipCount;
        repeatLastText(interval);
        co_await wait(kUnchangedWait);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
        m_host.logSpeed(m_counters);
        co_return StepEnd::Unchanged;
    }

    // 8. The recognition interval.
    if (secondsBetween(m_lastOCRAt, m_clock.now()) < interval) {
        ++m_counters.skipCount;
        co_await wait(kTooEarlyWait);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
        m_host.logSpeed(m_counters);
        co_return StepEnd::TooEarly;
    }
    m_lastOCRAt = m_clock.now();

    // 9. What to recognise.
    ZoneRecognitionParams params;
    params.centeredOnly = m_settings.centeredOnly();
    params.centerTolerance = video ? 0.3 : 0.12;
    params.languages = recognitionLanguages(m_settings);
    params.wantNames = !video && m_settings.uniqueVoices();

    // 10. One recognition at a time.
    if (m_ocrBusy) {
        ++m_counters.skipCount;
        co_await wait(kBusyWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::Busy;
    }

    // 11. Launch it away from the main thread.
    m_ocrBusy = true;
    const auto box = std::make_shared<RecognitionBox>();
    m_zoneReader.launch(*frame, params, box, [this, alive] {
        if (*alive) m_ocrBusy = false;
    });

    // 12. Wait for the result, at most 4 s.
    const SteadyTime deadline = m_clock.now() + fromSeconds(kRecognitionWaitSeconds);
    std::optional<ZoneReading> reading = box->take();
    while (!reading && m_clock.now() < deadline) {
        co_await wait(kRecognitionPollSeconds);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
        reading = box->take();
    }

    // 13. Given up: the task goes on, its late result is dropped with the box, and the same
    // zone is recognised again once it has finished (the fingerprint memory is unchanged).
    if (!reading) {
        // Recognised again once the slow task has ended, also when no newer frame comes.
        m_retryFrame = *frame;
        const SteadyTime now = m_clock.now();
        if (secondsBetween(m_lastOCRSlowNote, now) > kSlowNoteSeconds) {
            m_lastOCRSlowNote = now;
            Diagnostics::write(QStringLiteral("ocr slow: text recognition >4s, waiting for it"));
            m_host.setStatus(kSlowStatus);
        }
        co_return StepEnd::GaveUp;
    }

    // 14. The result.
    m_sameOCRCount = reading->text == m_lastOCRText ? m_sameOCRCount + 1 : 0;
    m_lastOCRText = reading->text;
    if (reading->names) m_host.addNameInks(*reading->names);
    ++m_counters.ocrCount;
    if (video) {
        const SteadyTime now = m_clock.now();
        if (secondsBetween(m_lastOCRLog, now) > kVideoLogSeconds) {
            m_lastOCRLog = now;
            const QString seen = reading->text.isEmpty() ? QStringLiteral("—") : text::graphemePrefix(reading->text, 60);
            Diagnostics::write(QStringLiteral("ocr sees: ") + Diagnostics::escaped(seen) + QStringLiteral(" | last ")
                               + Diagnostics::escaped(text::graphemePrefix(m_host.lastRecognizedText(), 30)));
        }
        co_await wait(kVideoHandOffSeconds);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
    }
    m_lastSignature = signature;
    m_lastCandidate = reading->text;
    m_lastHandOff = m_clock.now();
    m_host.logSpeed(m_counters);
    m_host.handleCandidate(reading->text);
    co_return StepEnd::Recognised;
}

}  // namespace tolveramin
