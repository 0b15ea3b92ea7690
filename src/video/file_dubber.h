#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/result.h"
#include "speech/remote_voice.h"
#include "video/file_dub_stages.h"
#include "video/video_cue.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolveramin {

class UserDefaults;
class VoiceSettings;

// Dubs a whole movie file offline into a new movie: reads its sound, finds the speech,
// recognises each phrase, groups the phrases into speakers with a voice each, translates,
// synthesises and time-fits every phrase, mixes the dub over the lowered movie sound, writes
// the new movie and an SRT file of the dubbed phrases beside it ("Film — RU.srt").
//
// One run at a time: start() cancels the running one. Every run has a generation; a run that
// was cancelled or replaced never publishes again. The run lives on the main thread and
// suspends at every request; decoding, fitting and mixing go to a pool thread. Several phrases
// are recognised at once, translation runs ahead of the voices in batches, several voices are
// asked for at once, and every answer is taken in phrase order, so the progress, the cues and
// the log lines count in order. The movie's sound is read twice in blocks (once for the speech
// probabilities, once for the phrases) and the rendered dub waits on disk, so memory stays
// bounded however long the movie is. Main thread.
class FileDubber : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stage READ stageName NOTIFY stageChanged)
    Q_PROPERTY(QString stageMessage READ stageMessage NOTIFY stageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(double originalVolume READ originalVolume WRITE setOriginalVolume NOTIFY originalVolumeChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)

public:
    enum class StageKind { Idle, Reading, Listening, Translating, Mixing, Done, Failed };
    // Done carries the finished movie's path, Failed the message shown.
    struct Stage {
        StageKind kind = StageKind::Idle;
        QString value;
        friend bool operator==(const Stage&, const Stage&) = default;
    };

    // What the local engine hears in one phrase.
    struct Hearing {
        QString text;
        QString language;
        std::optional<std::vector<float>> embedding;
        std::optional<float> female;
    };
    struct Speech {
        std::vector<float> samples;
        double rate = 24000;
    };
    using Context = QList<QPair<QString, QString>>;

    // The services a run calls, filled by the application (tests pass fakes).
    struct Services {
        std::function<QCoro::Task<bool>(DubLanguage, QString quality)> waitReady;
        std::function<bool()> hasRecognizer;
        std::function<QCoro::Task<Result<std::vector<float>>>(std::vector<float> samples, QString stream)> vad;
        std::function<QCoro::Task<Result<Hearing>>(std::vector<float> samples, QString language, QString quality)> listen;
        std::function<Result<QList<RemoteVoice>>(DubLanguage)> voices;
        std::function<QCoro::Task<Result<Speech>>(QString text, DubLanguage, std::optional<QString> voice)> synthesize;
        std::function<QCoro::Task<Result<QString>>(QString text, QString from, DubLanguage, Gender, Context)> translate;
        // Several phrases of one language in one request, answered as `translate` would answer
        // them in turn (`Context`: the pairs before the first). None: one by one.
        std::function<QCoro::Task<Result<QStringList>>(QStringList texts, QString from, DubLanguage, QList<Gender>, Context)>
            translateMany;
        std::function<std::optional<QString>(const QString& text, const QString& language)> dictionaryFix;
        std::function<std::optional<QString>(const QString& text)> detectLanguage;
        std::function<QString()> sourceLanguage;  // "auto" or a code; none: "auto"
        std::function<Result<void>(const QString& path)> trash;
        UserDefaults* defaults = nullptr;  // "fileDubOriginal"; none: not stored
    };

    static constexpr double kDefaultOriginalVolume = 0.2;
    static constexpr std::size_t kVadBlock = 320000;  // 20 s at 16 kHz
    static constexpr std::size_t kVadsInFlight = 4;
    // Phrases of one language translated in one request.
    static constexpr std::size_t kTranslateBatch = 16;
    // Recognition and voice requests under way at once, bounded by the processor's threads;
    // the answers are still taken in phrase order. The server decodes as many phrases side by
    // side as it has recognition workers; twice that many are asked for, so that a worker
    // that is done gets the next phrase at once instead of waiting until the oldest answer,
    // which may be a long phrase's, is taken.
    [[nodiscard]] static std::size_t listensInFlight();
    [[nodiscard]] static std::size_t voicesInFlight();

    explicit FileDubber(Services services, QObject* parent = nullptr);
    ~FileDubber() override;

    // What a run takes from the voice settings when it starts.
    struct Choice {
        DubLanguage target = DubLanguage::Russian;
        QString quality;
        std::optional<QString> maleVoice;  // the user's local voices, for speakers the library leaves out
        std::optional<QString> femaleVoice;
    };
    [[nodiscard]] static Choice choiceOf(const VoiceSettings& settings);

    // Returns at once; the run goes on in the background.
    void start(const QString& input, const QString& output, const VoiceSettings& settings);
    void start(const QString& input, const QString& output, const Choice& choice);
    Q_INVOKABLE void cancel();

    [[nodiscard]] const Stage& currentStage() const { return m_stage; }
    [[nodiscard]] QString stageName() const;
    [[nodiscard]] QString stageMessage() const { return m_stage.value; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] const QString& detail() const { return m_detail; }
    [[nodiscard]] double originalVolume() const { return m_originalVolume; }
    // Clamped to 0…1 and stored at once; applies from the next run.
    void setOriginalVolume(double volume);
    [[nodiscard]] const QList<VideoCue>& cues() const { return m_cues; }
    // A problem that did not fail the run (the subtitle file could not be written); cleared
    // when a run starts.
    [[nodiscard]] const QString& warning() const { return m_warning; }
    [[nodiscard]] bool isRunning() const { return m_run != nullptr; }

    // The subtitle file of an output movie: same folder and name, extension "srt".
    [[nodiscard]] static QString subtitlePath(const QString& output);

    struct Run;

signals:
    void stageChanged();
    void progressChanged();
    void detailChanged();
    void originalVolumeChanged();
    void warningChanged();
    // A run ended (done, failed or cancelled).
    void finished();

private:
    friend struct Run;
    static QCoro::Task<void> drive(std::shared_ptr<Run> run);
    static QCoro::Task<Result<QString>> pipeline(std::shared_ptr<Run> run);

    Services m_services;
    Stage m_stage;
    double m_progress = 0;
    QString m_detail;
    double m_originalVolume = kDefaultOriginalVolume;
    QList<VideoCue> m_cues;
    QString m_warning;
    quint64 m_generation = 0;
    std::shared_ptr<Run> m_run;
};

}  // namespace tolveramin
