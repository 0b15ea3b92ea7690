#pragma once

#include "core/clock.h"
#include "core/gender.h"
#include "core/pipeline.h"
#include "core/subtitle_line.h"
#include "reader/capture_source.h"
#include "reader/check_rows.h"
#include "reader/name_ink.h"
#include "reader/reading_services.h"
#include "reader/streaming_app.h"
#include "reader/video_phrase.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class AppLauncher;
class CaptureBackend;
class GameAudioDucker;
class GlobalHotKeys;
class GameProfiles;
class LineAssembler;
class LivePreview;
class OutputVolume;
class ScanLoop;
class SubtitleStream;
class Watchdog;
class ZoneSearch;
// Ends a zone search where its type is known (subtitle_reader_zone.cpp).
struct ZoneSearchDeleter {
    void operator()(ZoneSearch* search) const;
};
class UserDefaults;

// The file dub asked for on the command line: "--dub-file INPUT OUTPUT".
struct DubFileRequest {
    QString input;   // absolute paths
    QString output;
};

// What the command line asked for. The first "--dub-file" counts; one followed by fewer than
// two paths is an error that the program reports instead of ignoring.
struct CommandLine {
    std::optional<DubFileRequest> dubFile;
    QString error;  // Russian, for the terminal; empty when the line is fine
};
[[nodiscard]] CommandLine parseCommandLine(const QStringList& arguments, const QString& workingDirectory);

// The services the hub hands work to that live outside it. Each may be empty until its
// part of the program exists; the hub then reports plainly that the feature is missing.
struct ReaderServices {
    // Starts dubbing a movie file (input, output).
    std::function<void(const DubFileRequest&)> startFileDub;
    // How long after start the command-line file dub begins.
    double fileDubDelaySeconds = 2.0;
    // Lists the windows and displays; none: only the whole screen is offered.
    CaptureBackend* capture = nullptr;
    // Starts streaming clients from their desktop entries and opens their download pages.
    AppLauncher* launcher = nullptr;
    // The character library's game profiles, switched when a game window is chosen.
    GameProfiles* profiles = nullptr;
    // Takes a still preview of the selected source.
    std::function<void()> capturePreview;
    // The pause between two looks for the window of a client that was just started.
    double clientWindowPollSeconds = 1.0;
    // What reading uses beyond capture (subtitle_reader_reading.cpp).
    ReadingServices reading;
    // Writes a zone found by the automatic search into the zone settings (fractions of the
    // picture; top and bottom from its top edge): bottom, top, width, centre, in that order.
    std::function<void(double top, double bottom, double width, double center)> writeZone;
    // The pause between the search's shots, on its worker; none: real pauses (tests move a fake clock).
    std::function<void(double seconds)> zoneShotPause;
    // Lowers the game's sound while a line is spoken; its state is published as duckingActive.
    GameAudioDucker* ducker = nullptr;
    // The system-wide shortcuts; none: they are not offered. `hotKeysWanted` reads the setting
    // that switches them on, `nextDubLanguage` moves the dubbing language on by one.
    GlobalHotKeys* hotKeys = nullptr;
    std::function<bool()> hotKeysWanted;
    std::function<void()> nextDubLanguage;
    // The self-check: what it reads outside the reader (none: the defaults of CheckFacts), the
    // output volume (none: not read), the interface translation of its texts (none: Russian as
    // written) and the test phrase in the current voice for a gender (none: no button).
    std::function<CheckFacts()> checkFacts;
    OutputVolume* volume = nullptr;
    std::function<QString(const QString&)> translate;
    std::function<void(Gender)> speakTest;
};

// The hub of the program: one object for the whole run, created on the main thread. Views
// bind to its published values; the services it owns report back through its hooks. Every
// published value is a property whose NOTIFY fires only on a real change.
class SubtitleReader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY sourceTextChanged)
    Q_PROPERTY(QString translatedText READ translatedText NOTIFY translatedTextChanged)
    Q_PROPERTY(QVariant currentSpeaker READ currentSpeakerValue NOTIFY currentSpeakerChanged)
    Q_PROPERTY(QString currentGender READ currentGenderText NOTIFY currentGenderChanged)
    Q_PROPERTY(QVariant detectedPitch READ detectedPitchValue NOTIFY detectedPitchChanged)
    Q_PROPERTY(QVariant latency READ latencyValue NOTIFY latencyChanged)
    Q_PROPERTY(QVariantList history READ historyValue NOTIFY historyChanged)
    Q_PROPERTY(QVariantList sources READ sourcesValue NOTIFY sourcesChanged)
    Q_PROPERTY(QString selectedSourceID READ selectedSourceID WRITE setSelectedSourceID NOTIFY selectedSourceIDChanged)
    Q_PROPERTY(QVariantMap selectedSource READ selectedSourceValue NOTIFY selectedSourceChanged)
    Q_PROPERTY(QVariant launchingApp READ launchingAppValue NOTIFY launchingAppChanged)
    Q_PROPERTY(int pipeline READ pipelineValue NOTIFY pipelineChanged)
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY isSpeakingChanged)
    Q_PROPERTY(QVariant speakerTint READ speakerTintValue NOTIFY speakerTintChanged)
    Q_PROPERTY(QVariant lastTranslationEngine READ lastTranslationEngineValue NOTIFY lastTranslationEngineChanged)
    Q_PROPERTY(bool dubTrackReady READ dubTrackReady NOTIFY dubTrackReadyChanged)
    Q_PROPERTY(bool duckingActive READ duckingActive NOTIFY duckingActiveChanged)
    Q_PROPERTY(bool hasScreenAccess READ hasScreenAccess NOTIFY hasScreenAccessChanged)
    Q_PROPERTY(bool streamStalled READ streamStalled NOTIFY streamStalledChanged)
    Q_PROPERTY(bool captureStalled READ captureStalled NOTIFY captureStalledChanged)
    Q_PROPERTY(bool isRepairingCapture READ isRepairingCapture NOTIFY isRepairingCaptureChanged)
    Q_PROPERTY(QVariant autoPaused READ autoPausedValue NOTIFY autoPausedChanged)
    Q_PROPERTY(QVariant zoneSearch READ zoneSearchValue NOTIFY zoneSearchChanged)
    Q_PROPERTY(QVariant zoneSearchResult READ zoneSearchResultValue NOTIFY zoneSearchResultChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QVariantList checkResults READ checkResultsValue NOTIFY checkResultsChanged)
    Q_PROPERTY(QImage preview READ preview NOTIFY previewChanged)

public:

    static constexpr std::size_t kLatencyWindow = 8;
    static constexpr double kLatencyLimitSeconds = 30.0;
    static constexpr int kHistoryLimit = 50;

    // `arguments` is the program's command line (the first entry is the program), the
    // environment is read once here.
    SubtitleReader(UserDefaults& defaults, Clock& clock, QStringList arguments,
                   ReaderServices services = {}, QObject* parent = nullptr);
    ~SubtitleReader() override;

    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] const QString& status() const { return m_status; }
    void setStatus(const QString& status);
    [[nodiscard]] const QString& sourceText() const { return m_sourceText; }
    [[nodiscard]] const QString& translatedText() const { return m_translatedText; }
    [[nodiscard]] const std::optional<QString>& currentSpeaker() const { return m_currentSpeaker; }
    [[nodiscard]] Gender currentGender() const { return m_currentGender; }
    [[nodiscard]] std::optional<float> detectedPitch() const { return m_detectedPitch; }
    [[nodiscard]] std::optional<double> latency() const { return m_latency; }
    [[nodiscard]] const std::deque<double>& latencies() const { return m_latencies; }
    [[nodiscard]] const QList<SubtitleLine>& history() const { return m_history; }
    [[nodiscard]] const QList<CaptureSource>& sources() const { return m_sources; }
    [[nodiscard]] const QString& selectedSourceID() const { return m_selectedSourceID; }
    // Every assignment, also of the same id, remembers the choice and may switch the profile.
    void setSelectedSourceID(const QString& id);
    // The listed source with the selected id, else the whole screen.
    [[nodiscard]] CaptureSource selectedSource() const;
    [[nodiscard]] std::optional<StreamingApp> launchingApp() const { return m_launchingApp; }
    [[nodiscard]] Pipeline pipeline() const { return m_pipeline; }
    [[nodiscard]] bool isSpeaking() const { return m_isSpeaking; }
    [[nodiscard]] std::optional<quint32> speakerTint() const { return m_speakerTint; }
    [[nodiscard]] const std::optional<QString>& lastTranslationEngine() const { return m_lastTranslationEngine; }
    [[nodiscard]] bool dubTrackReady() const { return m_dubTrackReady; }
    [[nodiscard]] bool duckingActive() const { return m_duckingActive; }
    [[nodiscard]] bool hasScreenAccess() const { return m_hasScreenAccess; }
    [[nodiscard]] bool streamStalled() const { return m_streamStalled; }
    // The subtitle stream or the live preview gives no frames.
    [[nodiscard]] bool captureStalled() const;
    // The capture services; none without a capture backend.
    [[nodiscard]] LivePreview* live() const { return m_live; }
    [[nodiscard]] SubtitleStream* subtitleStream() const { return m_subtitleStream.get(); }
    [[nodiscard]] bool isRepairingCapture() const { return m_isRepairingCapture; }
    [[nodiscard]] const std::optional<QString>& autoPaused() const { return m_autoPaused; }
    [[nodiscard]] std::optional<double> zoneSearch() const { return m_zoneSearch; }
    [[nodiscard]] const std::optional<QString>& zoneSearchResult() const { return m_zoneSearchResult; }
    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] const QList<CheckItem>& checkResults() const { return m_checkResults; }
    [[nodiscard]] const std::optional<DubFileRequest>& dubFileRequest() const { return m_dubFile; }

    // Inserts a delivered line at the front of the transcript, keeping the newest 50.
    void addToHistory(SubtitleLine line);

    // Line voicing writes the stage and the transcript and reads what reading measured.
    void showVoicedLine(const QString& spoken, const std::optional<QString>& speaker, Gender gender);
    // The source text on the stage, before its line is voiced.
    void showSourceText(const QString& text);
    void setPipeline(Pipeline pipeline);
    void setSpeakerTint(std::optional<quint32> tint);
    void setLastTranslationEngine(const QString& engine);
    // Replaces the transcript line with that id; false when there is none.
    bool replaceHistoryLine(const QUuid& id, SubtitleLine line);
    // The name colours of the last 15 s, oldest first.
    [[nodiscard]] QList<NameInk> nameInks() const;
    [[nodiscard]] const LineAssembler& lineAssembler() const;

    // Lists the capture sources again and, when needed, chooses one.
    Q_INVOKABLE void refreshSources();
    // Opens a streaming client, waits for its window and selects it. From QML by raw value.
    void launch(StreamingApp app);
    Q_INVOKABLE void launch(const QString& rawValue);
    // Opens the page where a missing client can be installed (only Steam Link has one).
    void openStore(StreamingApp app);

    // Reading (subtitle_reader_reading.cpp, subtitle_reader_capture.cpp). start() and stop()
    // return at once; start's preparation and the scan loop run on in tasks.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The start buttons and the pause hot key: stop (held against the automatic start) or start.
    Q_INVOKABLE void toggle();
    // After the video settings' mode changed (a running reading was stopped before).
    void appModeChanged();
    // A caption posted by the browser extension. Only while video mode reads: it becomes a
    // video phrase from the browser, and heard phrases yield to browser captions for the
    // next kBrowserCaptionHoldSeconds.
    void browserCaption(const QString& text);
    static constexpr double kBrowserCaptionHoldSeconds = 15.0;
    // A phrase heard by video mode's speech listener (main thread): dropped while browser
    // captions are arriving, else handed to line voicing.
    void videoPhrase(const VideoPhrase& phrase);
    // One tick of the automatic start; the main view repeats it every 3 s.
    Q_INVOKABLE void autoStartTick();
    // Why reading should pause by itself now, or none.
    [[nodiscard]] std::optional<QString> autoPauseReason();
    // A still picture of the selected source while reading is stopped.
    Q_INVOKABLE void capturePreview();
    // Searches the captured picture for the subtitle zone for about ten seconds (subtitle_reader_zone.cpp):
    // progress in zoneSearch, the outcome in zoneSearchResult. A new search cancels the old one.
    Q_INVOKABLE void findSubtitleZone();
    // Cancels the running zone search, if any: the zone stays as it was, zoneSearch becomes none.
    Q_INVOKABLE void cancelZoneSearch();
    // The transcript's and the mini view's requests, handed to line voicing and the speaking
    // engine. `gender` is a raw gender value, `speaker` a name or null. applyFix takes a row of
    // `history` (its "id" finds the line) and the corrected text.
    Q_INVOKABLE void replay(const QString& text, const QString& gender, const QVariant& speaker);
    Q_INVOKABLE void applyFix(const QVariant& row, const QString& text);
    Q_INVOKABLE void skipLine();
    // Registers or unregisters the system-wide shortcuts after their setting.
    Q_INVOKABLE void updateHotKeys();
    // Carries out the shortcut `id` (1 replay the newest line, 2 skip, 3 stop or start, 4 the
    // next dubbing language) and logs it.
    void hotKey(quint32 id);
    Q_INVOKABLE void repairCapture();
    // The main window or the program changed visibility.
    Q_INVOKABLE void windowVisibilityChanged();
    // Starts a new instance of the program and quits this one once it started.
    Q_INVOKABLE void relaunch();
    // Tells how capture is allowed on this desktop.
    Q_INVOKABLE void openScreenSettings();
    // The self-check (subtitle_reader_checks.cpp): tests in a fixed order what dubbing needs and
    // publishes the rows in checkResults as they come; `checking` holds while it runs. A start
    // while a run is in progress is ignored. Ends with one "check: …" line in the log.
    Q_INVOKABLE void runChecks();
    // Finds out whether windows can be captured on this desktop (the window list can be read),
    // logs the finding and publishes it as hasScreenAccess; returns it.
    Q_INVOKABLE bool checkScreenAccess();
    // Why the last probe found no access (Russian); empty with access.
    [[nodiscard]] const QString& accessRefusal() const { return m_accessRefusal; }
    // The test phrase in the current voice; `gender` is a raw gender value.
    Q_INVOKABLE void speakTest(const QString& gender);
    [[nodiscard]] const QImage& preview() const { return m_preview; }
    // For tests and the benchmark.
    [[nodiscard]] ScanLoop& scanLoop();
    [[nodiscard]] Watchdog& watchdog();

public slots:
    // Hooks of the speaking engine.
    void onSpeechError(const QString& message);
    // Seconds from a subtitle's appearance to the start of its speech.
    void onLatency(double seconds);
    void onSpeakingChanged(bool speaking);

signals:
    void isRunningChanged();
    void statusChanged();
    void sourceTextChanged();
    void translatedTextChanged();
    void currentSpeakerChanged();
    void currentGenderChanged();
    void detectedPitchChanged();
    void latencyChanged();
    void historyChanged();
    void sourcesChanged();
    void selectedSourceIDChanged();
    void selectedSourceChanged();
    void launchingAppChanged();
    void pipelineChanged();
    void isSpeakingChanged();
    void speakerTintChanged();
    void lastTranslationEngineChanged();
    void dubTrackReadyChanged();
    void duckingActiveChanged();
    void hasScreenAccessChanged();
    void streamStalledChanged();
    void captureStalledChanged();
    void isRepairingCaptureChanged();
    void autoPausedChanged();
    void zoneSearchChanged();
    void zoneSearchResultChanged();
    void checkingChanged();
    void checkResultsChanged();
    void previewChanged();

private:
    void scheduleFileDub(const DubFileRequest& request);
    void setLaunchingApp(std::optional<StreamingApp> app);
    void publishSelectedSource();
    void setHasScreenAccess(bool access);
    void publishCaptureStalled();
    void waitForWindow(StreamingApp app, quint64 launch, int attempt);

    // QML sees absent values as null.
    [[nodiscard]] QVariant currentSpeakerValue() const;
    [[nodiscard]] QString currentGenderText() const;
    [[nodiscard]] QVariant detectedPitchValue() const;
    [[nodiscard]] QVariant latencyValue() const;
    [[nodiscard]] QVariantList historyValue() const;
    [[nodiscard]] QVariantList sourcesValue() const;
    [[nodiscard]] QVariantMap selectedSourceValue() const;
    [[nodiscard]] QVariant launchingAppValue() const;
    [[nodiscard]] int pipelineValue() const { return int(m_pipeline); }
    [[nodiscard]] QVariant speakerTintValue() const;
    [[nodiscard]] QVariant lastTranslationEngineValue() const;
    [[nodiscard]] QVariant autoPausedValue() const;
    [[nodiscard]] QVariant zoneSearchValue() const;
    [[nodiscard]] QVariant zoneSearchResultValue() const;
    [[nodiscard]] QVariantList checkResultsValue() const { return CheckRows::toVariant(m_checkResults); }
    void addCheckRow(CheckItem row);
    void addCheckRow(std::optional<CheckItem> row);

    UserDefaults& m_defaults;
    Clock& m_clock;
    ReaderServices m_services;

    // Published values.
    bool m_isRunning = false;
    QString m_status;
    QString m_sourceText;
    QString m_translatedText;
    std::optional<QString> m_currentSpeaker;
    Gender m_currentGender = Gender::Unknown;
    std::optional<float> m_detectedPitch;
    std::optional<double> m_latency;
    QList<SubtitleLine> m_history;
    QList<CaptureSource> m_sources;
    QString m_selectedSourceID = QStringLiteral("screen");
    CaptureSource m_publishedSelection = CaptureSource::wholeScreen();
    std::optional<StreamingApp> m_launchingApp;
    Pipeline m_pipeline = Pipeline::Idle;
    bool m_isSpeaking = false;
    std::optional<quint32> m_speakerTint;
    std::optional<QString> m_lastTranslationEngine;
    bool m_dubTrackReady = false;
    bool m_duckingActive = false;
    bool m_hasScreenAccess = true;
    bool m_streamStalled = false;
    bool m_isRepairingCapture = false;
    std::optional<QString> m_autoPaused;
    std::optional<double> m_zoneSearch;
    std::optional<QString> m_zoneSearchResult;
    bool m_checking = false;
    QList<CheckItem> m_checkResults;
    QString m_accessRefusal;  // why the last probe found no access (Russian)

    // Lifecycle.
    std::deque<double> m_latencies;
    bool m_audioPending = false;
    SteadyTime m_browserCaptionsUntil = kDistantPast;
    bool m_autoStartHeld = false;
    std::optional<SteadyTime> m_clientSeenSince;
    std::optional<DubFileRequest> m_dubFile;

    // Capture.
    LivePreview* m_live = nullptr;  // a child of the hub
    std::unique_ptr<SubtitleStream> m_subtitleStream;
    bool m_publishedCaptureStalled = false;
    bool m_didAutoSelect = false;
    quint64 m_launchGeneration = 0;  // a newer launch ends the wait for an older one's window

    // Reading: its state and services live in Reading (subtitle_reader_reading.h).
    class Reading;
    std::unique_ptr<Reading> m_reading;
    std::unique_ptr<ZoneSearch, ZoneSearchDeleter> m_zoneFinder;  // made at the first search; goes before m_reading
    QImage m_preview;
};

}  // namespace tolveramin
