#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/http_client.h"
#include "core/result.h"
#include "localtts/local_engine_health.h"
#include "localtts/local_engine_paths.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QProcess;

namespace tolveramin {

// One voice of the local engine's lists, for the voice pickers (the application turns it into
// its provider-neutral voice record).
struct LocalVoice {
    QString id;
    QString name;
    Gender gender = Gender::Unknown;
    QString traits;
    friend bool operator==(const LocalVoice&, const LocalVoice&) = default;
};

// Audio of one spoken line: mono float samples and their rate.
// One row of the engine's self-check: a part of the engine and how it did. `ok`: true passed,
// false failed, none not installed.
struct SelfCheckItem {
    QUuid id;
    QString title;
    std::optional<bool> ok;
    QString detail;
};

struct LocalSpeech {
    std::vector<float> samples;
    double rate = 24000;
};

struct LocalTranscript {
    QString text;
    QString language;
};

struct LocalHearing {
    QString text;
    QString language;
    std::optional<std::vector<float>> embedding;
    std::optional<float> female;
};

struct LocalVoiceGender {
    float female = 0;
    std::vector<float> embedding;
};

// The client of our local voice server (tolveramin-voiced): it starts the server as a child
// process on a free loopback port, watches it, polls its health, publishes its state, and sends
// the speaking, voice, recognition and translation requests. One instance, shared(), for the
// life of the program; tests make their own with injected paths, pause and port.
//
// Every launch gets a fresh random token, handed to the server in its environment (never on
// its command line) and sent back in a header with every request, so that no other local
// program or web page can use the server.
//
// Main thread only: every method, and the coroutines, which suspend only in pauses and HTTP
// requests. Failures are Failure values whose userText is the Russian message to show.
class LocalVoiceEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY statusChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(bool healthRu READ healthRu NOTIFY healthChanged)
    Q_PROPERTY(bool healthUk READ healthUk NOTIFY healthChanged)
    Q_PROPERTY(bool healthMt READ healthMt NOTIFY healthChanged)
    Q_PROPERTY(bool healthDone READ healthDone NOTIFY healthChanged)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY installChanged)
    Q_PROPERTY(QString installStep READ installStep NOTIFY installChanged)
    Q_PROPERTY(double installProgress READ installProgress NOTIFY installChanged)
    Q_PROPERTY(QString installError READ installError NOTIFY installChanged)
    Q_PROPERTY(bool zonosInstalling READ zonosInstalling NOTIFY zonosChanged)
    Q_PROPERTY(QString zonosStep READ zonosStep NOTIFY zonosChanged)
    Q_PROPERTY(double zonosProgress READ zonosProgress NOTIFY zonosChanged)
    Q_PROPERTY(QString zonosError READ zonosError NOTIFY zonosChanged)
    Q_PROPERTY(bool hasPack READ hasPack NOTIFY installChanged)
    Q_PROPERTY(QStringList packVoices READ packVoices NOTIFY installChanged)
    Q_PROPERTY(bool hasFastPack READ hasFastPack NOTIFY zonosChanged)
    Q_PROPERTY(bool selfChecking READ selfChecking NOTIFY selfCheckChanged)
    Q_PROPERTY(QString selfCheckStep READ selfCheckStep NOTIFY selfCheckChanged)
    Q_PROPERTY(QVariantList selfCheckRows READ selfCheckRows NOTIFY selfCheckChanged)

public:
    enum class StatusKind { NotInstalled, Stopped, Starting, Ready, Failed };
    Q_ENUM(StatusKind)

    struct Options {
        LocalEnginePaths paths = LocalEnginePaths::standard();
        // Waits between polls and checks. Tests pass one that moves a FakeClock and only yields
        // to the event loop.
        std::function<QCoro::Task<void>(double seconds)> pause;
        // The port for the next start; the default asks the system for a free loopback port.
        std::function<int()> choosePort;
        // Reads "dubLanguage" and "ruEngine" (defaults "russian" and "qwen").
        std::function<QString(const QString& key, const QString& fallback)> setting;
        // The median pitch of a WAV file (the speakers' pitch measure); none: not measured.
        std::function<std::optional<double>(const QString& wavPath)> wavPitch;
        // Interface translation of voice titles and pitch words (L10n::tr in the program).
        std::function<QString(const QString&)> translate;
        // The installer scripts' texts; empty: the ones built into the program.
        QString voicesScript;
        QString fastScript;
        // The requirement lines of the voice pack's libraries; none: the pinned list for this
        // machine (packRequirements()).
        std::optional<QStringList> requirements;
        // Added to the installers' environment (the download hosts in tests).
        QHash<QString, QString> installEnvironment;
    };

    explicit LocalVoiceEngine(Options options, QObject* parent = nullptr);
    ~LocalVoiceEngine() override;
    static LocalVoiceEngine& shared();

    // The measures that live above this folder, handed in by the application at start (before
    // the catalogue is first read): the speakers' pitch of a WAV file and the interface's
    // translation of voice titles.
    void setMeasures(std::function<std::optional<double>(const QString& wavPath)> wavPitch,
                     std::function<QString(const QString&)> translate);

    // ---- process and health ----
    [[nodiscard]] LocalEngineStatus status() const { return m_status; }
    [[nodiscard]] StatusKind statusKind() const { return static_cast<StatusKind>(m_status.kind); }
    [[nodiscard]] QString statusMessage() const { return m_status.message; }
    [[nodiscard]] const LocalEngineHealth& health() const { return m_health; }
    [[nodiscard]] bool healthRu() const { return m_health.ru; }
    [[nodiscard]] bool healthUk() const { return m_health.uk; }
    [[nodiscard]] bool healthMt() const { return m_health.mt; }
    [[nodiscard]] bool healthDone() const { return m_health.isDone(); }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] QString base() const { return m_paths.base; }
    [[nodiscard]] const LocalEnginePaths& paths() const { return m_paths; }
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] std::optional<QString> runningQuality() const { return m_runningQuality; }
    [[nodiscard]] bool isListenOnly() const { return m_listenOnly; }

    [[nodiscard]] bool hasModel(const QString& quality) const { return m_paths.hasModel(quality); }
    [[nodiscard]] bool hasRussian() const { return m_paths.hasRussian(); }
    [[nodiscard]] bool hasUkrainian() const { return m_paths.hasUkrainian(); }
    [[nodiscard]] bool isInstalled() const { return m_paths.isInstalled(); }
    [[nodiscard]] bool hasZonos() const { return m_paths.hasZonos(); }
    [[nodiscard]] bool hasVoiceDesign() const { return m_paths.hasVoiceDesign(); }
    [[nodiscard]] bool hasSpeechModel(const QString& kind) const { return m_paths.hasSpeechModel(kind); }
    [[nodiscard]] bool hasWhisper() const { return m_paths.hasWhisper(); }

    // Returns at once; readiness arrives through statusChanged.
    void start(const QString& quality, bool listenOnly = false);
    // Asks the server to end; it is killed when it has not ended 3 s later.
    void stop();
    // Ends the server and a running install before the program quits, waiting for them
    // (3 s for a clean end, then a kill); the engine is not used afterwards.
    void endProcessesNow();
    // True when the engine became ready for the language within 60 s.
    QCoro::Task<bool> waitReady(DubLanguage language, QString quality);
    // Ready, or the failure to show.
    QCoro::Task<Result<void>> waitReady(QString quality);
    [[nodiscard]] bool isReady(DubLanguage language) const;
    void prepareQwen();
    void prepareZonos();

    // ---- the built-in engine's set-up (voice lists and samples into "LocalTTS") ----
    void install();
    [[nodiscard]] bool isInstalling() const { return m_installRun.process != nullptr; }
    [[nodiscard]] QString installStep() const { return m_installStep; }
    [[nodiscard]] double installProgress() const { return m_installProgress; }
    [[nodiscard]] QString installError() const { return m_installError.value_or(QString()); }

    // ---- the optional voice pack and the fast Russian voices (downloaded) ----
    // Installs the pack's environment and libraries, the Russian voices `ru` and, with `uk`,
    // the Ukrainian ones; progress in the install properties. Returns at once; ignored while
    // an install runs.
    Q_INVOKABLE void install(const QStringList& ru, bool uk);
    // Installs the fast Russian voices; progress in the zonos properties. Needs the built-in
    // engine; ignored while it runs.
    Q_INVOKABLE void installZonos();
    // Stops a running install; the scripts leave no partly downloaded file.
    Q_INVOKABLE void cancelInstall();
    Q_INVOKABLE void cancelZonos();
    [[nodiscard]] bool zonosInstalling() const { return m_zonosRun.process != nullptr; }
    [[nodiscard]] QString zonosStep() const { return m_zonosStep; }
    [[nodiscard]] double zonosProgress() const { return m_zonosProgress; }
    [[nodiscard]] QString zonosError() const { return m_zonosError.value_or(QString()); }
    [[nodiscard]] bool hasPack() const { return m_paths.hasPack(); }
    [[nodiscard]] QStringList packVoices() const { return m_paths.packVoices(); }
    [[nodiscard]] bool hasFastPack() const { return m_paths.hasFastPack(); }
    // The pinned libraries of the pack for this machine (CPU, or GPU where an NVIDIA device is).
    [[nodiscard]] static QStringList packRequirements();
    // False while a digest the pack's installer checks against is a placeholder (all zeros):
    // such a download cannot pass its checks, so the views do not offer it.
    [[nodiscard]] bool packPinned() const;
    // The same for the fast voices' installer.
    [[nodiscard]] bool fastPinned() const;
    [[nodiscard]] static QString builtInScript(const QString& name);

    // ---- self-check ----
    // Starts the engine and tries every installed part (voices, translation, recognition,
    // speech detection, voice prints); one row per part, in the order they ran, each also
    // written to the diagnostic log. Never fails as a whole.
    QCoro::Task<QList<SelfCheckItem>> selfCheck(QString quality, std::function<void(const QString&)> progress);
    // The same for the interface: rows in selfCheckRows, the running step in selfCheckStep.
    Q_INVOKABLE void runSelfCheck(const QString& quality);
    [[nodiscard]] bool selfChecking() const { return m_selfChecking; }
    [[nodiscard]] QString selfCheckStep() const { return m_selfCheckStep; }
    [[nodiscard]] QVariantList selfCheckRows() const;
    [[nodiscard]] const QList<SelfCheckItem>& selfCheckItems() const { return m_selfCheckItems; }

    // ---- speaking and custom voices ----
    [[nodiscard]] HttpRequest speakRequest(const QString& text, DubLanguage language,
                                           const std::optional<QString>& voice, double speed) const;
    QCoro::Task<Result<LocalSpeech>> synthesize(QString text, DubLanguage language, std::optional<QString> voice);
    QCoro::Task<Result<QString>> designVoice(QString title, Gender gender, QString instruct, QString quality);
    QCoro::Task<Result<QString>> blendVoice(QString title, Gender gender, QString instruct, QString a,
                                            QString b, double t, QString quality);
    QCoro::Task<Result<void>> deleteVoice(QString id, QString quality);
    // Adds a recorded voice (a WAV) under `id`, which must be a custom voice id.
    QCoro::Task<Result<void>> importVoice(QString id, Gender gender, QString title, QString refText,
                                          QString instruct, QByteArray wav, QString quality);
    QCoro::Task<std::optional<LocalVoiceGender>> voiceGender(std::vector<float> samples, QString quality);
    // "custom_" + 4 hexadecimal letters (a-f) + 4 digits.
    [[nodiscard]] static QString newCustomVoiceId();
    // The speech answer: raw float32 little-endian, rate from "X-Sample-Rate" (24000 when
    // missing or not a positive number).
    [[nodiscard]] static LocalSpeech decodeSpeech(const HttpResponse& response);
    [[nodiscard]] static double sampleRateOf(const HttpHeaders& headers);

    // ---- recognition and translation ----
    QCoro::Task<Result<LocalTranscript>> transcribe(std::vector<float> samples, QString language, QString quality);
    QCoro::Task<Result<std::vector<float>>> vad(std::vector<float> samples, QString stream);
    QCoro::Task<Result<LocalHearing>> listen(std::vector<float> samples, QString language, QString engine,
                                             bool clean, bool embed, QString quality);
    QCoro::Task<Result<QString>> translate(QString text, QString quality);
    // The same, with the words the server's translator did not know ("unknown" of its answer).
    struct Translated {
        QString text;
        QStringList unknown;
    };
    QCoro::Task<Result<Translated>> translateMarked(QString text, QString quality);
    [[nodiscard]] static std::vector<float> resample(const std::vector<float>& samples, double from, double to);

    // ---- catalogue ----
    [[nodiscard]] Result<QList<LocalVoice>> voices(DubLanguage language) const;
    [[nodiscard]] QList<LocalVoice> customVoices() const;
    [[nodiscard]] QHash<QString, double> libraryPitches(DubLanguage language);
    [[nodiscard]] QList<QPair<QString, double>> ruVoicePitches(Gender gender);
    [[nodiscard]] static QStringList words(const QString& text);
    [[nodiscard]] static bool isMain(const QString& id);

    // The header that carries the launch token.
    static constexpr const char* kTokenHeader = "X-Tolveramin-Token";

signals:
    void statusChanged();
    void healthChanged();
    void installChanged();
    void zonosChanged();
    void selfCheckChanged();

private:
    void setStatus(LocalEngineStatus status);
    void setHealth(LocalEngineHealth health);
    void resetHealth() { setHealth(LocalEngineHealth{}); }
    [[nodiscard]] LocalEngineStatus idleStatus() const;
    void launch(const QString& quality, bool listenOnly, bool isRetry);
    void onExited(QProcess* process, int exitCode, bool crashed);
    QCoro::Task<void> pollHealth(QPointer<QProcess> process);
    QCoro::Task<Result<LocalEngineHealth>> fetchHealth();
    QCoro::Task<void> pause(double seconds);
    QCoro::Task<void> killLater(QPointer<QProcess> process);
    QCoro::Task<Result<void>> waitForServer(QString quality, bool listenOnly);
    // Starts the server when needed and polls until it is ready, failed or not installed;
    // nothing when the polls ran out first.
    QCoro::Task<std::optional<Result<void>>> waitSettled(QString quality, bool listenOnly);
    [[nodiscard]] QUrl url(const QString& path) const;
    [[nodiscard]] HttpRequest authorized(HttpRequest request) const;
    [[nodiscard]] HttpRequest jsonPost(const QString& path, const QByteArray& body, int timeoutMs) const;
    // Posts `samples` as raw floats to `route` with `headers` and returns the answer's object,
    // which must hold `field` (a text, or an array when `fieldIsArray`). Another status than
    // 200 fails with `statusText`, its %1 the status when it has one.
    // `lane`: the HttpClient lane it goes on.
    QCoro::Task<Result<QJsonObject>> postSamples(QString route, std::vector<float> samples, HttpHeaders headers,
                                                 int timeoutMs, QString statusText, QString field,
                                                 bool fieldIsArray = false, std::size_t lane = 0);
    // One run of an installer: its process, the output not yet split into lines, the last
    // error line, and whether we stopped it.
    struct InstallRun {
        QProcess* process = nullptr;
        QByteArray buffer;
        QString lastError;
        QString log;
        bool cancelled = false;
        bool zonos = false;
    };
    enum class InstallKind { BuiltIn, Pack };
    // Empty, or the message to show when the process could not start.
    QString startInstaller(InstallRun& run, const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment, const QString& logName);
    void readInstallerOutput(InstallRun& run, bool atEnd);
    void onInstallFinished(int exitCode, bool crashed);
    void onZonosFinished(int exitCode, bool crashed);
    [[nodiscard]] QProcessEnvironment installerEnvironment() const;
    // The Russian phrase the recognition steps of the self-check listen to.
    struct HeldSample {
        std::vector<float> samples;
        double rate = 24000;
        QString text;
        QString engine;
    };
    QCoro::Task<void> checkSpeech(QList<SelfCheckItem>& rows, std::optional<HeldSample>& held,
                                  std::function<void(const QString&)>& progress, QString title, QString text,
                                  QString language, QString engine);
    [[nodiscard]] QString setting(const QString& key, const QString& fallback) const;
    [[nodiscard]] static int freePort();

    Options m_options;
    LocalEnginePaths m_paths;
    LocalEngineStatus m_status;
    LocalEngineHealth m_health;
    QProcess* m_process = nullptr;
    std::optional<QString> m_runningQuality;
    bool m_listenOnly = false;
    bool m_retried = false;
    int m_port = 0;
    QByteArray m_token;
    QHash<QString, double> m_ruPitchCache;
    // Recognition requests under way on each lane of their own: the server decodes more
    // phrases side by side than one client's six connections carry.
    std::array<int, 2> m_listensOnLane{};

    InstallRun m_installRun;
    InstallKind m_installKind = InstallKind::BuiltIn;
    QStringList m_installRu;
    bool m_installUk = false;
    QString m_installStep;
    double m_installProgress = 0;
    std::optional<QString> m_installError;
    InstallRun m_zonosRun;
    QString m_zonosStep;
    double m_zonosProgress = 0;
    std::optional<QString> m_zonosError;

    bool m_selfChecking = false;
    QString m_selfCheckStep;
    QList<SelfCheckItem> m_selfCheckItems;
};

}  // namespace tolveramin
