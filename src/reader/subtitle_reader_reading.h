/*
 * Joins the scan loop, the line assembler and the hub: one object is the loop's host, the
 * assembler's context and the sink for its lines. Text recognized by the loop enters through
 * handleCandidate(), goes straight to the assembler, and the LineSink methods take the result. The
 * running flag, auto-pause reason, selected source and detected pitch stay in the hub and are read
 * through m_hub, while the prepared picture and the name inks are kept here. Preparation, repair
 * and audio start are coroutines, so a stop can arrive while one is suspended; m_startGeneration
 * tells a current start from a stale one.
 */
#pragma once

// The reading side of the hub: start, stop, capture preparation and health, the scan loop and
// its watchdog. Only the hub's own files include this.

#include "reader/capture_preparation.h"
#include "reader/line_assembler.h"
#include "reader/line_assembly_context.h"
#include "reader/line_sink.h"
#include "reader/missing_subtitles_hint.h"
#include "reader/name_ink.h"
#include "reader/reading_services.h"
#include "reader/reading_settings.h"
#include "reader/scan_host.h"
#include "reader/scan_loop.h"
#include "reader/speaker_labels.h"
#include "reader/stream_health_watch.h"
#include "reader/subtitle_reader.h"
#include "reader/subtitle_stream.h"
#include "reader/text_repair.h"
#include "reader/watchdog.h"
#include "reader/zone_reader.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tolveramin {

// Declared but not defined here, and m_repair owns one through a unique_ptr, so the constructor
// and destructor of Reading must be defined where the full type is known.
class CaptureRepair;

// Being nested in SubtitleReader gives it access to the hub's private members, such as
// m_isRunning, so much of the host interface is a plain forward with no second copy of the state
// to keep in step.
class SubtitleReader::Reading final : public ScanHost, public LineAssemblyContext, public LineSink {
public:
    explicit Reading(SubtitleReader& hub);
    ~Reading() override;

    // The hub's reading methods.
    void start();
    void stop();
    void appModeChanged();
    void autoStartTick();
    std::optional<QString> autoPauseReason() override;
    void capturePreview();
    QCoro::Task<void> repairCapture();
    void windowVisibilityChanged();
    void relaunch();
    void openScreenSettings();

    // ScanHost.
    [[nodiscard]] bool isRunning() const override { return m_hub.m_isRunning; }
    // Looked up in the hub's list on every call, so it follows a list refresh at once and falls
    // back to the whole screen when the selected id is no longer listed.
    [[nodiscard]] CaptureSource selectedSource() const override { return m_hub.selectedSource(); }
    QCoro::Task<Result<void>> prepareCapture() override;
    [[nodiscard]] std::optional<QString> autoPaused() const override { return m_hub.m_autoPaused; }
    void setAutoPaused(const std::optional<QString>& reason) override;
    void setStatus(const QString& status) override { m_hub.setStatus(status); }
    // Hands out a copy of m_picture; empty after dropPreparedCapture().
    [[nodiscard]] std::optional<CaptureTarget> captureTarget() const override { return m_picture; }
    [[nodiscard]] std::optional<quint32> capturedWindowID() const override;
    [[nodiscard]] bool streamWindowVisible() const override;
    void checkCaptureHealth() override;
    QCoro::Task<void> startAudioWhenStreaming() override;
    [[nodiscard]] bool livePreviewIsLive() const override;
    void refreshStillPreview() override;
    [[nodiscard]] std::optional<float> detectedPitch() const override { return m_hub.m_detectedPitch; }
    void setDetectedPitch(std::optional<float> pitch) override;
    // m_assembler is used without a null check, here and in settlesAt() and lastRecognizedText(),
    // so it has to exist before the loop delivers anything.
    void handleCandidate(const QString& text, SteadyTime seenAt) override { m_assembler->handle(text, seenAt); }
    std::optional<SteadyTime> settlesAt() const override { return m_assembler->settlesAt(); }
    void addNameInks(const QList<NameInk>& inks) override;
    [[nodiscard]] QString lastRecognizedText() const override { return m_assembler->lastRecognizedText(); }
    void logSpeed(ScanCounters& counters) override;

    // LineAssemblyContext.
    [[nodiscard]] bool videoMode() const override { return m_settings->videoMode(); }
    [[nodiscard]] QString gameSubtitles() const override { return m_settings->gameSubtitles(); }
    [[nodiscard]] QString videoSource() const override { return QStringLiteral("auto"); }
    [[nodiscard]] DubLanguage dubLanguage() const override { return m_settings->dubLanguage(); }
    [[nodiscard]] bool namedOnly() const override { return m_settings->namedOnly(); }
    [[nodiscard]] bool useAudioDetection() const override { return m_settings->useAudioDetection(); }
    // The assembler gets no character names through this context, whatever the settings hold.
    [[nodiscard]] QStringList characterNames() const override { return {}; }
    [[nodiscard]] SteadyTime videoStartedAt() const override { return m_videoStartedAt; }
    [[nodiscard]] SpeechShare speechShare(SteadyTime from, SteadyTime to) const override;

    // LineSink.
    void speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt, bool stacked) override;
    void videoPhrase(const VideoPhrase& phrase) override;
    void browserCaption(const QString& text);
    void showRecognized(const QString& sourceText) override;
    void forgetSpokenLine() override;

    // Returns a pointer because the loop can be absent, so callers check it for null. The getters
    // below that return references dereference their pointers unchecked and may be called only
    // once the object exists.
    [[nodiscard]] ScanLoop* scanLoop() { return m_scan.get(); }
    [[nodiscard]] ZoneReader& zoneReader() { return *m_zoneReader; }
    [[nodiscard]] const ReadingSettings& settings() const { return *m_settings; }
    // Leaves no prepared picture behind (the self-check, while reading is stopped).
    void dropPreparedCapture() { m_picture.reset(); }
    [[nodiscard]] Watchdog& watchdog() { return *m_watchdog; }
    [[nodiscard]] LineAssembler& assembler() { return *m_assembler; }
    // A reference to the live list, not a snapshot: copy it if it must survive a later
    // addNameInks().
    [[nodiscard]] const QList<NameInk>& nameInks() const { return m_nameInks; }

private:
    // The generation is passed by value, so the coroutine keeps its own number across suspensions.
    // A task started with 4 is stale once m_startGeneration reads 5, and must not touch the newer
    // state.
    QCoro::Task<void> runStart(quint64 generation);
    void failStart(const Failure& failure);
    void startScanLoop();
    QCoro::Task<void> stopAudio();
    QCoro::Task<void> probeCapture();
    void updateLivePreview();
    [[nodiscard]] bool clientSource(const CaptureSource& source) const;
    [[nodiscard]] bool mainWindowVisible() const;
    void setRunning(bool running);
    void setStreamStalled(bool stalled);
    void setPreview(const QImage& image);

    SubtitleReader& m_hub;
    ReadingServices m_services;
    PlainReadingSettings m_defaultSettings;
    // Not owned. The settings getters above dereference it unchecked, so it must be set before
    // they run and its target must live as long as it is used.
    const ReadingSettings* m_settings = nullptr;
    Sleeper& m_sleeper;
    std::unique_ptr<TextRepair> m_plainRepair;
    std::unique_ptr<SpeakerLabels> m_noLabels;
    std::unique_ptr<LineAssembler> m_assembler;

    // Present only with a capture backend.
    std::unique_ptr<CapturePreparation> m_preparation;
    std::unique_ptr<SubtitleStream> m_ownStream;  // only when the hub has none
    // The stream in use, as a plain pointer beside its possible owner m_ownStream; it never
    // deletes anything. m_ownZoneReader and m_zoneReader are split the same way.
    SubtitleStream* m_stream = nullptr;
    LivePreview* m_live = nullptr;                // the hub's; none without capture
    std::unique_ptr<CaptureRepair> m_repair;
    std::unique_ptr<ZoneReader> m_ownZoneReader;
    ZoneReader* m_zoneReader = nullptr;
    // Members are destroyed in reverse order of declaration, so the watchdog goes first, then the
    // loop, then the zone reader, stream and assembler declared above. Keep users below what they
    // use when adding members.
    std::unique_ptr<ScanLoop> m_scan;
    std::unique_ptr<Watchdog> m_watchdog;
    StreamHealthWatch m_health;

    // Held by shared_ptr, so the flag can outlive this object wherever a copy of the pointer is
    // kept.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_startGeneration = 0;  // a stop or a newer start makes an older start task stale
    std::optional<CaptureTarget> m_picture;
    QSize m_previewSize;
    SoundTarget m_sound;
    bool m_probingCapture = false;
    bool m_snapshotHandler = false;
    QString m_autoStartClientKey;  // the last streaming client the automatic start saw selected
    bool m_autoStartConsoleHeld = false;  // the automatic start waits for a lost console (logged once)
    SteadyTime m_videoStartedAt;
    SteadyTime m_statsSince;
    MissingSubtitlesHint m_missingSubtitles;
    QList<NameInk> m_nameInks;
};

}  // namespace tolveramin
