#pragma once

#include "core/clock.h"
#include "reader/scan_host.h"
#include "reader/subtitle_stream.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class PitchMonitor;
class ReadingSettings;
class RecognitionBox;
class Sleeper;
class ThermalState;
class ZoneReader;

// The heart of reading subtitles from the screen: one task on the main thread repeats a scan
// step while reading runs. A step keeps the subtitle stream aimed at the zone, honours the
// automatic pause, refreshes the still preview and the pitch read-out, takes the newest
// frame and decides by its fingerprint whether anything changed; recognition, the expensive
// part, runs for a changed zone at an adaptive interval, one at a time, off the main thread,
// and is never waited for longer than 4 s. The recognised text goes to line assembly.
//
// Main thread. Every wait goes through the Sleeper and every time through the Clock.
class ScanLoop {
public:
    // Timing of the step.
    static constexpr double kPrepareSeconds = 5.0;          // re-find a streaming client's window
    static constexpr double kPausedPrepareSeconds = 1.5;    // … while automatically paused
    static constexpr double kStillSeconds = 2.0;
    static constexpr double kPitchSeconds = 0.5;
    static constexpr double kPitchWindowSeconds = 2.5;
    static constexpr float kPitchChangeHz = 5.0f;
    static constexpr int kEmptyCells = 3;                   // fewer lit cells: an empty zone
    static constexpr double kRecognitionWaitSeconds = 4.0;
    static constexpr double kRecognitionPollSeconds = 0.008;
    static constexpr double kSlowNoteSeconds = 30.0;
    // A recognition still running this long after its start is given up for good (the
    // recogniser stops it): its line has long left the screen.
    static constexpr double kRecognitionLimitSeconds = 15.0;
    static constexpr double kVideoLogSeconds = 2.0;
    static constexpr double kVideoHandOffSeconds = 0.12;
    // An unchanged zone's text is handed on again at most this often (and not more often
    // than recognition would run).
    static constexpr double kRepeatSeconds = 0.1;

    // The waits that end a step.
    static constexpr double kPausedWait = 0.3;
    static constexpr double kNotReadyWait = 0.2;
    static constexpr double kStreamFailedWait = 1.0;
    static constexpr double kNoFrameWait = 0.015;
    // Once no frame has come for a second (a still picture: the stream sends nothing new),
    // the loop looks less often; the stream itself delivers at most every 0.1 s.
    static constexpr double kStillAfterSeconds = 1.0;
    static constexpr double kStillNoFrameWait = 0.05;
    static constexpr double kEmptyWait = 0.012;
    static constexpr double kUnchangedWait = 0.008;
    static constexpr double kTooEarlyWait = 0.02;
    static constexpr double kBusyWait = 0.05;

    static inline const QString kSlowStatus =
        QStringLiteral("Распознавание текста тормозит — жду, чтение продолжится само.");

    // How a step ended (tests and the benchmark read it).
    enum class StepEnd {
        Cancelled,     // reading stopped or the loop was replaced during the step
        Paused,
        NotReady,      // not running, or nothing prepared
        StreamFailed,
        NoFrame,
        EmptyZone,
        Unchanged,
        TooEarly,
        Busy,          // an earlier recognition still runs
        GaveUp,        // no result within 4 s
        Recognised,
    };

    ScanLoop(Clock& clock, Sleeper& sleeper, const ReadingSettings& settings, SubtitleStream& stream,
             ZoneReader& zoneReader, ScanHost& host);
    ~ScanLoop();
    ScanLoop(const ScanLoop&) = delete;
    ScanLoop& operator=(const ScanLoop&) = delete;

    // Optional services: without a thermal state the machine never runs hot, without a pitch
    // monitor there is no read-out.
    void setThermalState(ThermalState* thermal) { m_thermal = thermal; }
    void setPitchMonitor(PitchMonitor* pitch) { m_pitch = pitch; }
    // Called before every step: the watchdog's measure of life.
    std::function<void()> onTick;

    // (Re)starts the loop task; an old one ends at its next await.
    void start();
    // Ends the loop task at its next await and forgets the aimed stream.
    void cancel();
    [[nodiscard]] bool looping() const { return m_looping; }

    // One step.
    QCoro::Task<StepEnd> step();

    // The next step starts the subtitle stream afresh (the health check and the repair ask so).
    void requestFreshStream() { m_streamAimed = false; }
    [[nodiscard]] bool streamAimed() const { return m_streamAimed; }
    // Reading starts: the fingerprint memory and the last text are forgotten.
    void resetForStart();

    [[nodiscard]] bool clientWindowLost() const { return m_clientWindowLost; }
    [[nodiscard]] const QString& lastCandidate() const { return m_lastCandidate; }
    [[nodiscard]] bool ocrBusy() const { return m_ocrBusy; }
    [[nodiscard]] int sameOCRCount() const { return m_sameOCRCount; }
    [[nodiscard]] const ScanCounters& counters() const { return m_counters; }
    // Steps begun since the loop was made (never reset).
    [[nodiscard]] quint64 steps() const { return m_steps; }

    // Why recognition stalls, for the log: the load average against the cores this process
    // may run on, and the OpenMP settings of the recogniser when they are not the sound ones.
    [[nodiscard]] static QString slowCause(double load, int cores, const QString& waitPolicy, const QString& threadLimit);

    // Seconds between recognitions.
    [[nodiscard]] static double recognitionInterval(bool video, bool hot, int sameResults);
    // The recognition languages, in order of preference.
    [[nodiscard]] static QStringList recognitionLanguages(const ReadingSettings& settings);

private:
    QCoro::Task<void> run(quint64 generation);
    QCoro::Task<StepEnd> stepBody(quint64 generation);
    [[nodiscard]] bool stale(const std::shared_ptr<bool>& alive, quint64 generation) const
    {
        return !*alive || generation != m_generation;
    }
    void refreshPitch();
    void repeatLastText(double interval);
    void handOff(const QString& text, SteadyTime seenAt);
    void noteStall();
    void noteStallEnd(const CaptureSource& source, SteadyTime since);
    // The zone's fingerprint as the newest frame shows it; notes when the zone changed.
    void seeFrame(const Fingerprint& signature, int lit);

    Clock& m_clock;
    Sleeper& m_sleeper;
    const ReadingSettings& m_settings;
    SubtitleStream& m_stream;
    ZoneReader& m_zoneReader;
    ScanHost& m_host;
    ThermalState* m_thermal = nullptr;
    PitchMonitor* m_pitch = nullptr;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_generation = 0;
    bool m_looping = false;

    bool m_streamAimed = false;             // a stream was started for the window below
    std::optional<quint32> m_streamWindowID;
    SteadyTime m_lastPrepare = kDistantPast;
    bool m_clientWindowLost = false;
    SteadyTime m_lastPreview = kDistantPast;
    SteadyTime m_lastFrame = kDistantPast;  // when the stream last handed out a frame
    SteadyTime m_lastPitchShown = kDistantPast;
    std::optional<Fingerprint> m_lastSignature;
    QString m_lastCandidate;
    SteadyTime m_lastOCRAt = kDistantPast;
    QString m_lastOCRText;
    int m_sameOCRCount = 0;
    bool m_ocrBusy = false;
    SteadyTime m_lastOCRLog = kDistantPast;
    SteadyTime m_lastOCRSlowNote = kDistantPast;
    SteadyTime m_lastHandOff = kDistantPast;
    // The newest changed frame not yet recognised: its recognition was given up, the
    // recogniser was busy or the interval not over. Recognised once that has passed, also
    // when no newer frame comes (a still picture sends none).
    std::optional<QImage> m_retryFrame;
    std::optional<Fingerprint> m_seenSignature;  // of the newest frame seen
    std::optional<SteadyTime> m_changedAt;       // the first frame since the last launch whose zone changed
    SteadyTime m_lastSeenAt = kDistantPast;      // when the zone first showed the text last handed on
    // A recognition given up by the step that still runs: its result is used when its zone
    // is still on screen when it ends.
    struct LateRecognition {
        std::shared_ptr<RecognitionBox> box;
        Fingerprint signature;
        SteadyTime seenAt;
        SteadyTime launchedAt;
    };
    std::optional<LateRecognition> m_late;
    bool m_stalled = false;     // a recognition was given up and has not ended yet
    bool m_stallNoted = false;  // … and the log and the status told it
    ScanCounters m_counters;
    quint64 m_steps = 0;
};

}  // namespace tolveramin
