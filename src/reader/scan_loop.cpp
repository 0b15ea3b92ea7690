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
#include <cstdlib>
#include <thread>

#include <sched.h>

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
    // Nothing seen before the start counts: a recognition still running from before is used
    // only for a picture the stream shows after the start, and no frame from before is read.
    m_seenSignature.reset();
    m_changedAt.reset();
    m_retryFrame.reset();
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
    // Before the pace is due only when that lets line assembly's held line settle on time.
    const SteadyTime now = m_clock.now();
    const std::optional<SteadyTime> settles = m_host.settlesAt();
    const bool settleDue = settles && now >= *settles && m_lastHandOff < *settles;
    if (!settleDue && secondsBetween(m_lastHandOff, now) < std::max(interval, kRepeatSeconds)) return;
    m_lastHandOff = now;
    m_host.handleCandidate(m_lastCandidate, m_lastCandidate.isEmpty() ? now : m_lastSeenAt);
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

    // 6. The newest frame; else the one not yet recognised, once the recogniser is free.
    std::optional<QImage> frame = m_stream.nextFrame();
    std::optional<Fingerprint> signature;
    int lit = 0;
    if (frame) {
        m_retryFrame.reset();
        m_lastFrame = m_clock.now();
        signature = SubtitleStream::signature(*frame);
        lit = int(std::count_if(signature->begin(), signature->end(), [](quint16 c) { return c != 0; }));
        seeFrame(*signature, lit);
    }
    const bool video = m_settings.videoMode();

    // A recognition given up earlier has ended: its text is the zone's while the zone still
    // shows what it read; else the zone as it is now is recognised at once.
    if (m_late && !m_ocrBusy) {
        const LateRecognition late = std::move(*m_late);
        m_late.reset();
        noteStallEnd(source, late.launchedAt);
        std::optional<ZoneReading> reading = late.box->take();
        const bool shown = m_seenSignature
            && SubtitleStream::distance(*m_seenSignature, late.signature) < SubtitleStream::kUnchangedDistance;
        if (reading && !reading->abandoned && shown) {
            m_retryFrame.reset();
            m_sameOCRCount = reading->text == m_lastOCRText ? m_sameOCRCount + 1 : 0;
            m_lastOCRText = reading->text;
            if (reading->names) m_host.addNameInks(*reading->names);
            ++m_counters.ocrCount;
            m_lastSignature = late.signature;
            handOff(reading->text, late.seenAt);
            co_return StepEnd::Recognised;
        }
        m_lastOCRAt = kDistantPast;
    }

    if (!frame && m_retryFrame && !m_ocrBusy) {
        frame = std::exchange(m_retryFrame, std::nullopt);
        signature = SubtitleStream::signature(*frame);
        lit = int(std::count_if(signature->begin(), signature->end(), [](quint16 c) { return c != 0; }));
    }
    if (!frame) {
        // A still picture sends no new frames: its text is as it was.
        if (m_lastSignature)
            repeatLastText(recognitionInterval(video, m_thermal && m_thermal->runsHot(), m_sameOCRCount));
        co_await wait(secondsBetween(m_lastFrame, m_clock.now()) > kStillAfterSeconds ? kStillNoFrameWait : kNoFrameWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::NoFrame;
    }

    // 7. The fingerprint: an empty zone, or an unchanged one, needs no recognition.
    if (lit < kEmptyCells) {
        ++m_counters.skipCount;
        ++m_counters.emptyFrames;
        m_lastSignature.reset();
        m_lastCandidate.clear();
        m_host.handleCandidate(QString(), m_clock.now());
        co_await wait(kEmptyWait);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
        m_host.logSpeed(m_counters);
        co_return StepEnd::EmptyZone;
    }
    const bool hot = m_thermal && m_thermal->runsHot();
    const double interval = recognitionInterval(video, hot, m_sameOCRCount);
    if (m_lastSignature && SubtitleStream::distance(*signature, *m_lastSignature) < SubtitleStream::kUnchangedDistance) {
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
        m_retryFrame = std::move(frame);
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
    params.timeLimitSeconds = kRecognitionLimitSeconds;

    // 10. One recognition at a time.
    if (m_ocrBusy) {
        ++m_counters.skipCount;
        m_retryFrame = std::move(frame);
        co_await wait(kBusyWait);
        co_return stale(alive, generation) ? StepEnd::Cancelled : StepEnd::Busy;
    }

    // 11. Launch it away from the main thread.
    m_ocrBusy = true;
    const auto box = std::make_shared<RecognitionBox>();
    const SteadyTime launchedAt = m_clock.now();
    const SteadyTime seenAt = std::min(m_changedAt.value_or(launchedAt), launchedAt);
    m_changedAt.reset();
    m_zoneReader.launch(*frame, params, box, [this, alive] {
        if (*alive) m_ocrBusy = false;
    });

    // 12. Wait for the result, at most 4 s.
    const SteadyTime deadline = launchedAt + fromSeconds(kRecognitionWaitSeconds);
    std::optional<ZoneReading> reading = box->take();
    while (!reading && m_clock.now() < deadline) {
        co_await wait(kRecognitionPollSeconds);
        if (stale(alive, generation)) co_return StepEnd::Cancelled;
        reading = box->take();
    }

    // 13. Given up: the task goes on; when it ends, its result is used if its zone is still
    // on screen, else the zone is recognised again at once (the fingerprint memory is unchanged).
    if (!reading) {
        m_retryFrame = *frame;
        m_late = LateRecognition{box, *signature, seenAt, launchedAt};
        noteStall();
        co_return StepEnd::GaveUp;
    }
    if (reading->abandoned) {
        // Stopped by the recogniser at its time limit: the zone is read again when due.
        m_retryFrame = *frame;
        co_return StepEnd::Recognised;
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
    m_lastSignature = *signature;
    handOff(reading->text, seenAt);
    co_return StepEnd::Recognised;
}

void ScanLoop::seeFrame(const Fingerprint& signature, int lit)
{
    const bool changed = !m_seenSignature
        || SubtitleStream::distance(signature, *m_seenSignature) >= SubtitleStream::kUnchangedDistance;
    m_seenSignature = signature;
    if (lit < kEmptyCells)
        m_changedAt.reset();
    else if (changed && !m_changedAt)
        m_changedAt = m_clock.now();
}

void ScanLoop::handOff(const QString& text, SteadyTime seenAt)
{
    m_lastCandidate = text;
    m_lastSeenAt = seenAt;
    m_lastHandOff = m_clock.now();
    m_host.logSpeed(m_counters);
    m_host.handleCandidate(text, seenAt);
}

QString ScanLoop::slowCause(double load, int cores, const QString& waitPolicy, const QString& threadLimit)
{
    const int n = std::max(cores, 1);
    QString cause = load >= n ? QStringLiteral("machine busy: load %1 on %2 cores").arg(load, 0, 'f', 1).arg(n)
                              : QStringLiteral("machine not busy (load %1 on %2 cores): recognition itself is slow")
                                    .arg(load, 0, 'f', 1)
                                    .arg(n);
    // The settings the program gives the recogniser's OpenMP runtime, overridden from outside.
    QStringList openMp;
    if (waitPolicy.compare(QLatin1String("PASSIVE"), Qt::CaseInsensitive) != 0)
        openMp << QStringLiteral("OMP_WAIT_POLICY=") + (waitPolicy.isEmpty() ? QStringLiteral("unset") : waitPolicy);
    if (threadLimit != QLatin1String("1"))
        openMp << QStringLiteral("OMP_THREAD_LIMIT=") + (threadLimit.isEmpty() ? QStringLiteral("unset") : threadLimit);
    if (!openMp.isEmpty()) cause += QStringLiteral("; OpenMP threads may spin: ") + openMp.join(QLatin1Char(' '));
    return cause;
}

void ScanLoop::noteStall()
{
    // Told once a stall, when it begins (and not again within 30 s of the last one).
    if (m_stalled) return;
    m_stalled = true;
    const SteadyTime now = m_clock.now();
    if (secondsBetween(m_lastOCRSlowNote, now) <= kSlowNoteSeconds) return;
    m_lastOCRSlowNote = now;
    m_stallNoted = true;
    double load[1] = {0};
    if (getloadavg(load, 1) < 1) load[0] = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
    Diagnostics::write(QStringLiteral("ocr slow: text recognition >4s, waiting for it — ")
                       + slowCause(load[0], cores, qEnvironmentVariable("OMP_WAIT_POLICY"),
                                   qEnvironmentVariable("OMP_THREAD_LIMIT")));
    m_host.setStatus(kSlowStatus);
}

void ScanLoop::noteStallEnd(const CaptureSource& source, SteadyTime since)
{
    if (!m_stalled) return;
    m_stalled = false;
    // Told only of a stall that was told (its status replaced the reading one).
    if (!std::exchange(m_stallNoted, false)) return;
    Diagnostics::write(QStringLiteral("ocr slow: recognition back after %1 s")
                           .arg(secondsBetween(since, m_clock.now()), 0, 'f', 1));
    m_host.setStatus((m_settings.videoMode() ? QStringLiteral("Читаю субтитры видео: ") : QStringLiteral("Читаю субтитры: "))
                     + source.label());
}

}  // namespace tolveramin
