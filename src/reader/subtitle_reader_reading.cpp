// The hub's reading: start, stop and mode changes, the automatic start and pause, capture
// preparation and health, and the scan loop with its watchdog.
#include "reader/subtitle_reader_reading.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "core/user_defaults.h"
#include "platform/capture_backend.h"
#include "platform/global_hot_keys.h"
#include "platform/text_recognizer.h"
#include "reader/capture_errors.h"
#include "reader/capture_repair.h"
#include "reader/console_link_state.h"
#include "reader/dub_recording.h"
#include "reader/game_audio.h"
#include "reader/line_voicing.h"
#include "reader/live_preview.h"
#include "reader/pitch_monitor.h"
#include "reader/profile_voice_prints.h"
#include "reader/reading_journal.h"
#include "reader/sleeper.h"
#include "reader/speech_output.h"
#include "reader/streaming_app.h"
#include "reader/video_reading.h"
#include "speech/local_engine_control.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QWindow>

namespace tolveramin {

namespace {

// Takes a reading from its start through the scan loop to its stop, and holds the rules that start
// or pause it automatically. start() resets the state of the run and launches runStart, which
// prepares capture and branches into video or game reading. Lines from the assembler come back
// through Reading and go on to voicing. stop() raises m_startGeneration, so a start that is still
// suspended finds itself outdated and leaves. Most services may be null, and fallbacks replace
// those that other objects need by reference. The hub's own methods at the end largely forward
// here.
const QString kGamePrompt = QStringLiteral("Выбери окно игры и нажми «Начать».");
const QString kVideoPrompt = QStringLiteral("Выберите окно с видео и нажмите «Начать».");
const QString kReadingPrefix = QStringLiteral("Читаю субтитры: ");
// What the settings action shows: on this desktop capture is allowed by the session, not by
// a privacy switch.
const QString kCaptureHelp = QStringLiteral(
    "Захват окон работает в сеансе X11 или XWayland и не требует отдельного разрешения. Если вы вошли в "
    "сеанс только Wayland, выйдите из системы, выберите на экране входа сеанс X11 (Xorg) и запустите "
    "программу снова.");
// How long the client's window must have been seen without a gap; autoStartTick begins the count
// anew whenever the window goes.
constexpr double kAutoStartSeenSeconds = 6.0;
// An automatic start waits while the live picture has been still for longer than this.
constexpr double kAutoStartStillSeconds = 3.0;
// A picture still for longer than this can pause a reading, unless text is being read.
constexpr double kAutoPauseStillSeconds = 2.5;
constexpr double kSpeedLogSeconds = 10.0;
constexpr double kNameInkSeconds = 15.0;
// Tells the main window from the program's smaller ones. The width must exceed it, so a window
// exactly 600 wide does not count.
constexpr int kLargeWindowWidth = 600;

// Texts pass unchanged.
class PlainTextRepair final : public TextRepair {
public:
    QString fixRecognition(const QString& text, bool) const override { return text; }
    void prefetchEnglish(const QString&, DubLanguage, const QSet<QString>&) override {}
};

// No speaker labels are read.
class NoSpeakerLabels final : public SpeakerLabels {
public:
    // The whole line comes back as text with no speaker.
    SpeakerSplit split(const QString& line) const override { return {std::nullopt, line}; }
    QStringList lines(const QString& text) const override { return {text}; }
};

// Without a recogniser every zone reads as empty.
class NoZoneReader final : public ZoneReader {
public:
    void launch(QImage, ZoneRecognitionParams, std::shared_ptr<RecognitionBox> box, std::function<void()> done) override
    {
        // The reading goes into the box first: done() may wake a waiter that takes it at once.
        box->put(ZoneReading{});
        done();
    }
};

// Without a capture backend nothing is captured; the start says so.
class NoCapture final : public CaptureBackend {
public:
    Result<CaptureContent> content() override { return failure(); }
    Result<std::unique_ptr<CaptureStream>> startStream(const CaptureTarget&, const StreamSettings&, CaptureSink&) override
    {
        return failure();
    }
    Result<QImage> screenshot(const CaptureTarget&, const QRect&) override { return failure(); }
    Result<void> reconnect() override { return failure(); }

private:
    // One failure for all four calls, so a start, a still and a repair give the same reason.
    static Failure failure()
    {
        return {FailureKind::Unsupported, QStringLiteral("Захват экрана в этой сборке программы недоступен."),
                QStringLiteral("capture: no capture backend")};
    }
};

NoCapture& noCapture()
{
    // A function-local static, because the preparation, the stream and the repair are all built on
    // this reference and it must outlive each Reading.
    static NoCapture none;
    return none;
}

}  // namespace

// Builds the parts in order of need: the fallbacks first, since the assembler takes references,
// then capture and stream, and last the scan loop, which needs the settings, the stream and the
// zone reader. The watchdog reaches the hub through callbacks only.
SubtitleReader::Reading::Reading(SubtitleReader& hub)
    : m_hub(hub), m_services(hub.m_services.reading),
      m_settings(m_services.settings ? m_services.settings : &m_defaultSettings),
      m_sleeper(m_services.sleeper ? *m_services.sleeper : Sleeper::real()), m_health(hub.m_clock),
      m_videoStartedAt(hub.m_clock.now()), m_statsSince(hub.m_clock.now())
{
    m_plainRepair = std::make_unique<PlainTextRepair>();
    m_noLabels = std::make_unique<NoSpeakerLabels>();
    m_assembler = std::make_unique<LineAssembler>(hub.m_clock, *this, *this,
                                                  m_services.repair ? *m_services.repair : *m_plainRepair,
                                                  m_services.labels ? *m_services.labels : *m_noLabels);
    CaptureBackend& capture = hub.m_services.capture ? *hub.m_services.capture : noCapture();
    m_preparation = std::make_unique<CapturePreparation>(capture, hub.m_clock);
    m_live = hub.m_live;
    m_stream = hub.m_subtitleStream.get();
    // The hub's stream is preferred, and Reading owns one only if the hub has none. Either way
    // m_stream is not null from here on, and the rest of the class relies on that.
    if (!m_stream) {
        m_ownStream = std::make_unique<SubtitleStream>(capture, hub.m_clock);
        m_stream = m_ownStream.get();
    }
    m_repair = std::make_unique<CaptureRepair>(capture, hub.m_clock);
    // A ready-made zone reader wins, then a pooled one over the recogniser, then the one that
    // finds nothing.
    ZoneReader* zoneReader = m_services.zoneReader;
    if (!zoneReader) {
        if (m_services.recognizer)
            m_ownZoneReader = std::make_unique<PooledZoneReader>(*m_services.recognizer, hub.m_clock);
        else
            m_ownZoneReader = std::make_unique<NoZoneReader>();
        zoneReader = m_ownZoneReader.get();
    }
    m_zoneReader = zoneReader;
    m_scan = std::make_unique<ScanLoop>(hub.m_clock, m_sleeper, *m_settings, *m_stream, *zoneReader, *this);
    m_scan->setThermalState(m_services.thermal);
    m_scan->setPitchMonitor(m_services.pitch);

    Watchdog::Reader reader;
    reader.isRunning = [this] { return m_hub.m_isRunning; };
    // Reading speech from a video counts as paused because runStart starts no scan loop for it, so
    // a lack of ticks is not a hang.
    reader.paused = [this] {
        return (m_settings->videoMode() && m_settings->videoSpeechMethod())
               || (m_services.video && m_services.video->paused()) || m_hub.m_autoPaused.has_value();
    };
    // Restarts use plain stop() and start(), not toggle(), so m_autoStartHeld is not set by the
    // watchdog.
    reader.stop = [this] { m_hub.stop(); };
    reader.start = [this] { m_hub.start(); };
    reader.setStatus = [this](const QString& status) { m_hub.setStatus(status); };
    m_watchdog = std::make_unique<Watchdog>(hub.m_clock, m_sleeper, std::move(reader));
    m_scan->onTick = [this] { m_watchdog->tick(); };
}

// The flag goes down first. Suspended coroutines hold copies of it, so one that resumes later sees
// that its members are gone and returns.
SubtitleReader::Reading::~Reading()
{
    *m_alive = false;
    // The loops end with their owners; the stream stops before the backend may go.
    m_scan.reset();
    m_stream->stop();
}

// --- published values ---------------------------------------------------------------------

void SubtitleReader::Reading::setRunning(bool running)
{
    // The setters in this group compare first, so listeners hear of real changes only and stop()
    // can call them freely on an idle hub.
    if (m_hub.m_isRunning == running) return;
    m_hub.m_isRunning = running;
    emit m_hub.isRunningChanged();
}

void SubtitleReader::Reading::setAutoPaused(const std::optional<QString>& reason)
{
    if (m_hub.m_autoPaused == reason) return;
    m_hub.m_autoPaused = reason;
    emit m_hub.autoPausedChanged();
}

void SubtitleReader::Reading::setStreamStalled(bool stalled)
{
    if (m_hub.m_streamStalled == stalled) return;
    m_hub.m_streamStalled = stalled;
    emit m_hub.streamStalledChanged();
}

SpeechShare SubtitleReader::Reading::speechShare(SteadyTime from, SteadyTime to) const
{
    // Without a pitch monitor the share is empty, which logSpeed takes as no speech heard.
    return m_services.pitch ? m_services.pitch->speechShare(from, to) : SpeechShare{};
}

void SubtitleReader::Reading::setDetectedPitch(std::optional<float> pitch)
{
    if (m_hub.m_detectedPitch == pitch) return;
    m_hub.m_detectedPitch = pitch;
    emit m_hub.detectedPitchChanged();
}

void SubtitleReader::Reading::setPreview(const QImage& image)
{
    // Clearing an empty preview is silent. A real image is always announced, without a comparison
    // with the old one.
    if (image.isNull() && m_hub.m_preview.isNull()) return;
    m_hub.m_preview = image;
    emit m_hub.previewChanged();
}

// --- start and stop -----------------------------------------------------------------------

bool SubtitleReader::Reading::clientSource(const CaptureSource& source) const
{
    // The whole screen has no window ID and so is never a client, whatever application name it
    // carries.
    return source.windowID && matchStreamingApp(source.bundleID, source.appName).has_value();
}

void SubtitleReader::Reading::start()
{
    if (m_hub.m_isRunning) return;
    // Set before anything else: runStart and prepareCapture both test it, and a second start()
    // must be turned away at once.
    setRunning(true);
    m_hub.setPipeline(Pipeline::Watching);

    m_assembler->startReading();
    m_scan->resetForStart();
    if (m_services.voicing) m_services.voicing->startReading();
    m_hub.m_latencies.clear();
    if (m_hub.m_latency) {
        m_hub.m_latency.reset();
        emit m_hub.latencyChanged();
    }
    setAutoPaused(std::nullopt);
    setStreamStalled(false);
    // Counting starts from now, so silence before this run is not held against the new stream.
    m_health.reset(m_hub.m_clock.now());
    if (m_live) m_live->motion().reset();

    const QString label = m_hub.selectedSource().label();
    Diagnostics::write(QStringLiteral("reading start: ") + Diagnostics::escaped(label));
    if (m_services.journal) m_services.journal->begin(label);
    m_hub.setStatus(QStringLiteral("Подключаюсь к «") + label + QStringLiteral("»…"));
    // The number identifies this run. If start passes 5, a stop makes the counter 6 and the next
    // start 7; the first coroutine, still holding 5, then finds itself outdated and leaves.
    runStart(++m_startGeneration);
}

QCoro::Task<void> SubtitleReader::Reading::runStart(quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The order matters: m_startGeneration is a member and may be read only once the flag says the
    // object still exists.
    auto stale = [&] { return !*alive || generation != m_startGeneration; };

    const Result<void> prepared = co_await prepareCapture();
    if (stale()) co_return;
    if (!prepared) {
        failStart(prepared.failure());
        co_return;
    }
    if (!m_hub.m_isRunning) co_return;

    if (m_settings->videoMode()) {
        // Caption times and the missing-subtitles hint count from here, not from the moment the
        // user pressed start.
        m_videoStartedAt = m_hub.m_clock.now();
        if (!m_services.video) {
            failStart(CaptureErrors::custom(QStringLiteral("Видеорежим в этой сборке программы ещё недоступен.")));
            co_return;
        }
        // The local voices are readied while the first caption is still on its way.
        if (m_settings->localVoices() && m_services.localEngine)
            m_services.localEngine->start(m_settings->localQuality(), false);
        // m_picture has a value here: the preparation above succeeded and nothing has suspended
        // since.
        const Result<void> video = co_await m_services.video->start(*m_picture, m_sound);
        if (stale()) co_return;
        if (!video) {
            failStart(video.failure());
            co_return;
        }
        if (!m_hub.m_isRunning) co_return;
        // The video's captions are read off the picture as a game's are.
        if (!m_settings->videoSpeechMethod()) startScanLoop();
        // The voiced track of this video, saved from the video panel afterwards.
        if (m_services.dubRecorder && m_settings->recordDub()) {
            m_services.dubRecorder->start();
            Diagnostics::write(QStringLiteral("dub recording started"));
        }
        co_return;
    }

    const CaptureSource source = m_hub.selectedSource();
    // The status already says "reading" while the sound is still being attached; a sound failure
    // below replaces it.
    m_hub.setStatus(kReadingPrefix + source.label());
    if (m_services.pitch) m_services.pitch->setRouteRecording(true);
    if (m_services.voicePrints) m_services.voicePrints->loadCurrentProfile();
    if (m_settings->localVoices() && m_services.localEngine)
        m_services.localEngine->start(m_settings->localQuality(), false);

    if (clientSource(source)) {
        // A client's sound is attached once its stream is stable (startAudioWhenStreaming).
        m_hub.m_audioPending = true;
        // The loop does not wait for a client's sound. m_audioPending stays set until
        // startAudioWhenStreaming attaches it or reports a failure.
        startScanLoop();
        co_return;
    }
    if (m_services.gameAudio) {
        const Result<void> audio = co_await m_services.gameAudio->start(m_sound);
        // A stop during the wait has already cancelled the loop; going on would start it for a
        // reading that is off.
        if (stale() || !m_hub.m_isRunning) co_return;
        // A sound failure is reported but does not end the reading, since subtitles are read from
        // the picture alone.
        if (!audio) {
            m_hub.setStatus(audio.failure().userText);
            Diagnostics::write(audio.failure().logText);
        }
    }
    startScanLoop();
}

void SubtitleReader::Reading::failStart(const Failure& failure)
{
    Diagnostics::write(QStringLiteral("start failed: ") + failure.logText);
    // A failed start is taken down like any stop, so the journal session and the half-made
    // capture do not stay open; the status then tells why.
    stop();
    // Has to follow stop(), which writes its own "stopped" status as it ends.
    m_hub.setStatus(CaptureErrors::statusText(failure));
}

void SubtitleReader::Reading::startScanLoop()
{
    // The recogniser's engine for these languages is readied before the first frame needs it.
    if (m_services.recognizer) m_services.recognizer->prepare(ScanLoop::recognitionLanguages(*m_settings));
    // Loop and watchdog start as a pair and are cancelled as a pair in stop(), since the loop's
    // ticks feed the watchdog.
    m_scan->start();
    m_watchdog->start();
}

void SubtitleReader::Reading::stop()
{
    if (m_hub.m_isRunning) Diagnostics::write(QStringLiteral("reading stop"));
    // Raised even when nothing runs, so a stop also outdates a start that is waiting at one of its
    // suspensions.
    ++m_startGeneration;
    if (m_services.dubRecorder && m_services.dubRecorder->isRecording()) {
        const DubRecording::Finished finished = m_services.dubRecorder->finish();
        Diagnostics::write(QString::asprintf("dub recording finished %.0fs", finished.seconds));
        // The flag follows the latest recording: one that left no file turns it off, while a stop
        // without a recording leaves it as it was.
        if (m_hub.m_dubTrackReady != finished.hasFile) {
            m_hub.m_dubTrackReady = finished.hasFile;
            emit m_hub.dubTrackReadyChanged();
        }
    }
    m_assembler->stopReading();
    // Loop and watchdog are cancelled before the stream, so neither is still at work on a stream
    // that has ended.
    m_scan->cancel();
    m_watchdog->cancel();
    // Stopped here and now, not in a task of its own: a start right after a stop gets a new
    // stream that no late stop of the old one can end.
    m_stream->stop();
    setRunning(false);
    // captureTarget users and the preview take an empty m_picture as "nothing prepared", and the
    // next start fills it again.
    m_picture.reset();
    setDetectedPitch(std::nullopt);
    if (m_services.speech) m_services.speech->stop();
    if (m_services.gameAudio) m_services.gameAudio->stop();
    if (m_hub.m_duckingActive) {
        m_hub.m_duckingActive = false;
        emit m_hub.duckingActiveChanged();
    }
    if (m_services.video) m_services.video->stop();
    if (m_services.pitch) m_services.pitch->setRouteRecording(false);
    if (m_services.voicing) m_services.voicing->stop();
    if (m_services.journal) m_services.journal->end();
    // Cleared so that a sound start still waiting for the stream's window does nothing after the
    // stop.
    m_hub.m_audioPending = false;
    setAutoPaused(std::nullopt);
    setStreamStalled(false);
    m_hub.setPipeline(Pipeline::Idle);
    // The stage's line was the running game's: it would cover the subtitle in the zone editor.
    m_hub.showVoicedLine(QString(), std::nullopt, Gender::Unknown);
    if (m_services.pitch) m_services.pitch->stop();  // finishes stopping by itself
    m_hub.setStatus(QStringLiteral("Остановлено."));
    // Left to the very end, when the reading has given up voice, sound and capture.
    if (m_services.voicing) m_services.voicing->runPendingDesigns();
}

// Everything before the co_await happens during the call itself, so the sound is off when
// prepareCapture goes on without waiting. No member is touched after the suspension, so no m_alive
// check is needed.
QCoro::Task<void> SubtitleReader::Reading::stopAudio()
{
    if (m_services.gameAudio) m_services.gameAudio->stop();
    if (m_hub.m_duckingActive) {
        m_hub.m_duckingActive = false;
        emit m_hub.duckingActiveChanged();
    }
    if (m_services.pitch) co_await m_services.pitch->stop();
}

void SubtitleReader::Reading::appModeChanged()
{
    const CaptureSource selected = m_hub.selectedSource();
    // Game mode moves the selection to the first client window in the list. With none there, the
    // present choice stays.
    if (!m_settings->videoMode()) {
        if (!clientSource(selected)) {
            for (const CaptureSource& s : m_hub.m_sources)
                if (clientSource(s)) {
                    m_hub.setSelectedSourceID(s.id);
                    break;
                }
        }
    } else if (clientSource(selected)) {
        // Video mode moves away from a client to the first other window, or to the whole screen if
        // there is none. A selection that is not a client is kept.
        QString id = CaptureSource::kScreenID;
        for (const CaptureSource& s : m_hub.m_sources)
            if (s.windowID && !clientSource(s)) {
                id = s.id;
                break;
            }
        m_hub.setSelectedSourceID(id);
    }
    // A running reading keeps its own status; the prompts are for an idle hub.
    if (!m_hub.m_isRunning) m_hub.setStatus(m_settings->videoMode() ? kVideoPrompt : kGamePrompt);
    updateLivePreview();
}

// Called again and again while idle. It first brings the client's window back into the selection,
// then starts reading once the window has been there long enough and nothing holds the start back.
void SubtitleReader::Reading::autoStartTick()
{
    if (!m_settings->autoStart() || m_settings->videoMode() || m_hub.m_isRunning || m_hub.m_launchingApp) {
        // Forgetting the time here makes the full wait apply again after a stop or a change of
        // mode.
        m_hub.m_clientSeenSince.reset();
        return;
    }
    // While the client's window is gone the selection falls back to the whole screen, and
    // that choice is remembered in place of the client's: keep the client's key, so that its
    // window is selected again when it comes back.
    if (const CaptureSource before = m_hub.selectedSource(); clientSource(before)) m_autoStartClientKey = before.key();
    // Refreshing may change the selection, so the client's key is saved above and the selection is
    // read again below.
    m_hub.refreshSources();
    if (!clientSource(m_hub.selectedSource())) {
        QStringList keys;
        // The saved choice is tried before the remembered client, so a client the user picked last
        // wins when both windows are open.
        if (const std::optional<QString> saved = m_hub.m_defaults.stringValue(QStringLiteral("sourceKey"))) keys << *saved;
        if (!m_autoStartClientKey.isEmpty()) keys << m_autoStartClientKey;
        // The lambda lets one return leave both loops at the first match.
        [&] {
            for (const QString& key : keys)
                for (const CaptureSource& s : m_hub.m_sources)
                    if (clientSource(s) && s.key() == key) {
                        m_hub.setSelectedSourceID(s.id);
                        return;
                    }
        }();
    }
    const CaptureSource source = m_hub.selectedSource();
    // The selection can still describe a window that is no longer listed; such a window counts as
    // gone.
    const bool listed = std::any_of(m_hub.m_sources.cbegin(), m_hub.m_sources.cend(),
                                    [&](const CaptureSource& s) { return s.id == source.id; });
    if (!clientSource(source) || !listed) {
        m_hub.m_clientSeenSince.reset();
        // A hold set by toggle() ends when the client's window disappears, so the next connection
        // may start by itself again.
        m_hub.m_autoStartHeld = false;
        return;
    }
    const SteadyTime now = m_hub.m_clock.now();
    // Kept from the first sighting: a window seen at second 100 is still waiting at 105.9 and
    // passes at 106.
    if (!m_hub.m_clientSeenSince) m_hub.m_clientSeenSince = now;
    // Tested after the time is noted, so the sighting stays current during a hold.
    if (m_hub.m_autoStartHeld) return;
    if (secondsBetween(*m_hub.m_clientSeenSince, now) < kAutoStartSeenSeconds) return;
    const std::optional<StreamingApp> app = matchStreamingApp(source.bundleID, source.appName);
    const bool console = app == StreamingApp::RemotePlay || app == StreamingApp::PxPlay;
    if (console && m_services.console && m_services.console->consoleLost()) {
        // The flag limits the message to one for each wait, not one for each tick.
        if (!m_autoStartConsoleHeld)
            Diagnostics::write(QStringLiteral("auto start: waiting, the console is off the network"));
        m_autoStartConsoleHeld = true;
        return;
    }
    m_autoStartConsoleHeld = false;
    // A preview that is not live says nothing about stillness, so it does not hold back the start.
    if (m_live && m_live->isLive()
        && m_live->motion().stillSeconds() > kAutoStartStillSeconds)
        return;
    Diagnostics::write(QStringLiteral("auto start: ") + Diagnostics::escaped(source.label()) + QStringLiteral(" connected"));
    m_hub.start();
}

// Returns the reason to pause or nullopt to read on. The order is the priority: if several reasons
// apply, the first one is shown.
std::optional<QString> SubtitleReader::Reading::autoPauseReason()
{
    const CaptureSource source = m_hub.selectedSource();
    if (!clientSource(source)) return std::nullopt;
    if (m_scan->clientWindowLost()) return QStringLiteral("трансляция прервалась — жду переподключения");
    const std::optional<StreamingApp> app = matchStreamingApp(source.bundleID, source.appName);
    const bool console = app == StreamingApp::RemotePlay || app == StreamingApp::PxPlay;
    if (console && m_services.console && m_services.console->consoleLost())
        return QStringLiteral("PS5 пропала из сети — жду, когда вернётся");
    // The setting governs only the checks below. A lost window or a lost console pauses the
    // reading even with automatic pause off, since no picture can be expected then.
    if (!m_settings->autoPause()) return std::nullopt;
    if (!streamWindowVisible()) return QStringLiteral("окно ") + source.label() + QStringLiteral(" свёрнуто или скрыто");
    // After 2.6 still seconds a reading with a line on the screen goes on, while one without a
    // candidate pauses. Once paused, the candidate no longer matters and movement has to end the
    // pause.
    if (m_live && m_live->isLive()
        && m_live->motion().stillSeconds() > kAutoPauseStillSeconds) {
        // Text still being read keeps reading going; once paused, the pause holds.
        if (m_hub.m_autoPaused || m_scan->lastCandidate().isEmpty())
            return QStringLiteral("картинка стоит (пауза, меню или карта)");
    }
    return std::nullopt;
}

void SubtitleReader::Reading::relaunch()
{
    bool started = false;
    if (m_services.startNewInstance) {
        started = m_services.startNewInstance();
    } else {
        // The new instance gets no arguments, so options this one was started with are not handed
        // on.
        started = QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    }
    // The running program quits only once the other one has started; otherwise the user would be
    // left with none.
    if (!started) {
        Diagnostics::write(QStringLiteral("relaunch: the new instance did not start"));
        m_hub.setStatus(QStringLiteral("Не удалось перезапустить программу. Закройте её и откройте снова."));
        return;
    }
    if (m_services.quit) m_services.quit();
    else QCoreApplication::quit();
}

void SubtitleReader::Reading::openScreenSettings() { m_hub.setStatus(kCaptureHelp); }

bool SubtitleReader::Reading::mainWindowVisible() const
{
    if (m_services.mainWindowVisible) return m_services.mainWindowVisible();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // Visible alone is not enough: a minimised window can still be visible to Qt, while exposure
    // says that it is really shown.
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow* w) {
        return w->isVisible() && w->isExposed() && w->width() > kLargeWindowWidth;
    });
}

// --- line assembly's sink -----------------------------------------------------------------

void SubtitleReader::Reading::speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt, bool stacked)
{
    if (m_services.voicing) m_services.voicing->speakLine(line, deadline, shownAt, stacked);
}

// A phrase marked fromBrowser passes the hold. It must, since browserCaption sets the hold just
// before sending its own phrase here.
void SubtitleReader::Reading::videoPhrase(const VideoPhrase& phrase)
{
    // Browser captions are exact text: while they arrive, what is heard or read off the
    // picture is the same speech a second time.
    if (!phrase.fromBrowser && m_hub.m_clock.now() < m_hub.m_browserCaptionsUntil) return;
    if (m_services.voicing) m_services.voicing->videoPhrase(phrase);
}

void SubtitleReader::Reading::browserCaption(const QString& text)
{
    if (!m_hub.m_isRunning || !m_settings->videoMode()) return;
    const SteadyTime now = m_hub.m_clock.now();
    // Every caption pushes the hold further, so the other sources stay silent until captions have
    // been missing for the whole period.
    m_hub.m_browserCaptionsUntil = now + fromSeconds(kBrowserCaptionHoldSeconds);
    VideoPhrase phrase;
    phrase.text = text;
    phrase.start = std::max(0.0, secondsBetween(m_videoStartedAt, now));
    // The duration is estimated at 14 visible characters a second with a floor of 1.2: 42
    // characters give 3.0 seconds, while 10 would give 0.7 and get 1.2. Graphemes are counted so
    // that combined characters are not counted twice.
    phrase.end = phrase.start + std::max(double(text::graphemeCount(text)) / 14.0, 1.2);
    phrase.fromBrowser = true;
    Diagnostics::write(QStringLiteral("browser caption: ") + Diagnostics::escaped(text::graphemePrefix(text, 60)));
    videoPhrase(phrase);
}

void SubtitleReader::Reading::showRecognized(const QString& sourceText)
{
    if (m_hub.m_sourceText != sourceText) {
        m_hub.m_sourceText = sourceText;
        emit m_hub.sourceTextChanged();
    }
    // Moves on from Watching only, so a later stage such as voicing is not pulled back by another
    // recognised frame.
    if (m_hub.m_pipeline == Pipeline::Watching) m_hub.setPipeline(Pipeline::Recognized);
}

void SubtitleReader::Reading::forgetSpokenLine()
{
    if (m_services.voicing) m_services.voicing->forgetSpokenLine();
}

void SubtitleReader::Reading::addNameInks(const QList<NameInk>& inks)
{
    const SteadyTime now = m_hub.m_clock.now();
    // Old entries go whenever new ones arrive, which keeps the list from growing through a long
    // reading. An entry exactly 15 seconds old stays.
    m_nameInks.removeIf([&](const NameInk& ink) { return secondsBetween(ink.date, now) > kNameInkSeconds; });
    m_nameInks.append(inks);
}

// The hint is checked on every call, while the speed line waits for its interval; the early return
// therefore stands between the two.
void SubtitleReader::Reading::logSpeed(ScanCounters& counters)
{
    const SteadyTime now = m_hub.m_clock.now();
    // The video hint: speech is heard, but the zone shows no subtitles.
    MissingSubtitlesHint::Situation situation;
    situation.videoSubtitles = m_settings->videoMode() && !m_settings->videoSpeechMethod();
    situation.running = m_hub.m_isRunning;
    situation.paused = m_hub.m_autoPaused.has_value();
    situation.lastSeenText = m_assembler->lastSeenText();
    situation.videoStartedAt = m_videoStartedAt;
    const double window = MissingSubtitlesHint::kSpeechWindowSeconds;
    const SpeechShare heard = speechShare(now - std::chrono::duration_cast<SteadyTime::duration>(
                                                      std::chrono::duration<double>(window)), now);
    // No measurement and a share of zero both count as silence, so the hint needs speech that was
    // really heard.
    situation.speechHeard = heard.share && *heard.share > 0;
    situation.sourceLabel = m_hub.selectedSource().label();
    if (const std::optional<QString> status = m_missingSubtitles.check(situation, now)) setStatus(*status);

    const double elapsed = secondsBetween(m_statsSince, now);
    // Past this point elapsed is at least 10, so the divisions below cannot meet a zero. With 300
    // frames in 10 seconds the line says 30 fps.
    if (elapsed < kSpeedLogSeconds) return;
    const int frames = m_stream->takeFrameCount();
    Diagnostics::write(QString::asprintf("speed: stream %.0f fps, ocr %.1f/s, skipped %.1f/s, no text %.1f/s",
                                         frames / elapsed, counters.ocrCount / elapsed,
                                         counters.skipCount / elapsed, counters.emptyFrames / elapsed));
    // The counters belong to the caller. They are cleared together with the start time, so the
    // next rates cover the same span as their counts.
    counters = {};
    m_statsSince = now;
}

// --- the hub's methods ----------------------------------------------------------------------

void SubtitleReader::start() { m_reading->start(); }
void SubtitleReader::stop() { m_reading->stop(); }

void SubtitleReader::replay(const QString& text, const QString& gender, const QVariant& speaker)
{
    if (!m_services.reading.voicing || text.isEmpty()) return;
    // A null or invalid value from the interface and an empty name all end up as "no speaker".
    const QString name = speaker.isNull() || !speaker.isValid() ? QString() : speaker.toString();
    m_services.reading.voicing->replay(text, kGenderText.parse(gender).value_or(Gender::Unknown),
                                       name.isEmpty() ? std::nullopt : std::optional(name));
}

void SubtitleReader::applyFix(const QVariant& row, const QString& text)
{
    if (!m_services.reading.voicing) return;
    // Only the ID is taken from the row. The line itself comes from m_history, so stale row data
    // cannot reach voicing, and an ID that is no longer there changes nothing.
    const QUuid id(row.toMap().value(QStringLiteral("id")).toString());
    for (const SubtitleLine& line : m_history) {
        if (line.id != id) continue;
        m_services.reading.voicing->applyFix(line, text.trimmed());
        return;
    }
}

void SubtitleReader::skipLine()
{
    if (m_services.reading.speech) m_services.reading.speech->skipCurrent();
}

void SubtitleReader::updateHotKeys()
{
    GlobalHotKeys* keys = m_services.hotKeys;
    if (!keys) return;
    // Without the hook the keys count as not wanted and are switched off.
    if (m_services.hotKeysWanted && m_services.hotKeysWanted()) {
        QPointer<SubtitleReader> self(this);
        // Set before enable(), so the very first key press finds its action; the QPointer drops
        // presses that arrive after the hub is gone.
        keys->action = [self](quint32 id) {
            if (self) self->hotKey(id);
        };
        keys->enable();
    } else {
        keys->disable();
    }
}

void SubtitleReader::hotKey(quint32 id)
{
    switch (id) {
    case 1:
        // The newest line is at the front of m_history. With no history the key does nothing
        // beyond the log entry.
        if (!m_history.isEmpty()) {
            const SubtitleLine& newest = m_history.first();
            if (m_services.reading.voicing)
                m_services.reading.voicing->replay(newest.translated, newest.gender, newest.speaker);
        }
        break;
    case 2: skipLine(); break;
    case 3: toggle(); break;
    case 4:
        if (m_services.nextDubLanguage) m_services.nextDubLanguage();
        break;
    default: break;
    }
    Diagnostics::write(QStringLiteral("hotkey %1").arg(id));
}

void SubtitleReader::toggle()
{
    if (m_isRunning) {
        stop();
        // The user stopped by hand, so autoStartTick must not start again at once while the
        // client's window is still there. Plain stop() does not set this hold.
        m_autoStartHeld = true;
        return;
    }
    start();
}

void SubtitleReader::appModeChanged() { m_reading->appModeChanged(); }
void SubtitleReader::browserCaption(const QString& text) { m_reading->browserCaption(text); }
void SubtitleReader::videoPhrase(const VideoPhrase& phrase) { m_reading->videoPhrase(phrase); }
void SubtitleReader::autoStartTick() { m_reading->autoStartTick(); }
std::optional<QString> SubtitleReader::autoPauseReason() { return m_reading->autoPauseReason(); }
void SubtitleReader::capturePreview() { m_reading->capturePreview(); }
// The returned task is dropped and the repair runs on by itself; its progress shows in the hub's
// status and in isRepairingCaptureChanged.
void SubtitleReader::repairCapture() { m_reading->repairCapture(); }
void SubtitleReader::windowVisibilityChanged() { m_reading->windowVisibilityChanged(); }
void SubtitleReader::relaunch() { m_reading->relaunch(); }
void SubtitleReader::openScreenSettings() { m_reading->openScreenSettings(); }
ScanLoop& SubtitleReader::scanLoop() { return *m_reading->scanLoop(); }
Watchdog& SubtitleReader::watchdog() { return m_reading->watchdog(); }

}  // namespace tolveramin
