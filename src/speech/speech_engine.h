#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "localtts/local_stream_player.h"
#include "speech/speech_job.h"
#include "speech/speech_queue.h"
#include "speech/speech_settings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class LocalVoiceService;
class PrefetchStream;
class RemoteTTS;

// The speaking engine: every line to speak arrives as a job, waits in the queue (merged,
// ordered, dropped and paced by SpeechQueue's rules), is prepared ahead while the line
// before plays, and is played through the one stream player, locally streamed while the
// local voice server still generates it, or as whole audio from a cloud service.
//
// One drain task plays the queue; only it suspends (waiting for the server, a cloud reply or
// the end of a line). Every wait compares the generation afterwards: stop() raises it, so
// work begun before a stop ends without sound. A line's end is tied to that line's own wait,
// so a late end of a skipped line never ends the next one.
//
// Main thread only: the engine, its queue, its prefetches and its learned rates.
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    struct Options {
        const Clock* clock = &Clock::system();
        LocalVoiceService* local = nullptr;   // required
        LocalStreamPlayer* player = nullptr;  // required: all sound goes through it
        const RemoteTTS* remote = nullptr;    // required for cloud lines
        // Counts a line a cloud service synthesised (provider, characters, ElevenLabs model).
        std::function<void(VoiceProvider, int, const QString&)> countUsage;
        // Speech shaping of a line's text (punctuation, capitals, pronunciation, stress marks).
        std::function<QString(const QString&)> shapeText;
        // Serious or critical thermal state: prepare only one line ahead.
        std::function<bool()> runsHot;
        // "styleVoices" and "ruEngine" as user defaults hold them now.
        std::function<std::optional<bool>()> styleVoices;
        std::function<QString()> ruEngine;
        std::function<void(const QString&)> log;  // the diagnostic log by default
        // The self-test's pause between lines.
        std::function<QCoro::Task<void>(double seconds)> pause;
    };

    explicit SpeechEngine(Options options, QObject* parent = nullptr);
    ~SpeechEngine() override;

    // Assigned once by the owner; called on the main thread.
    std::function<void(const QString&)> onError;   // "Ошибка озвучки: …"
    std::function<void(bool)> onSpeakingChanged;
    std::function<void(double)> onLatency;         // seconds from a subtitle's appearance to its speech

    // Queues one line; never fails.
    void enqueue(const SpeechLine& line, const SpeechSettings& settings);
    // Empties the waiting queue and every preparation; the line being spoken goes on.
    void dropQueue();
    // Stops everything: the current line (0.2 s fade), the queue and the preparations.
    void stop();
    // Ends the current line with a 0.25 s fade; the queue goes on.
    void skipCurrent();
    // Fades the current line out when it has fallen too far behind.
    void dropStaleCurrent();
    void startPrefetch(bool localGenerated);
    void cancelPrefetch();
    // Speaks five fixed lines through the queue rules, 0.4 s apart (TOLVERAMIN_SELFTEST).
    void selfTest(const SpeechSettings& settings);
    [[nodiscard]] static bool selfTestRequested();

    [[nodiscard]] double backlogSeconds(const SpeechSettings& settings) const;
    [[nodiscard]] double lagSeconds() const { return m_queue.lagSeconds(); }
    [[nodiscard]] double backlogBoost() const { return m_queue.backlogBoost(); }

    // Key of the learned generation rates: language code, local quality and engine.
    [[nodiscard]] static QString rateKey(const SpeechJob& job, const QString& ruEngine);
    // A stored rate after a new measurement: falls fast, rises slowly.
    [[nodiscard]] static double learnedRate(std::optional<double> stored, double measured);
    // "stages 2.40s: read 0.35 · wait 0.10 · text 0.80 · queue 0.60 · voice 0.55 | 42 chars"
    [[nodiscard]] static QString stagesLine(const SpeechJob& job, SteadyTime shown, SteadyTime now);

    [[nodiscard]] const SpeechQueue& queue() const { return m_queue; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] const QHash<QString, double>& generationRates() const { return m_generationRates; }
    [[nodiscard]] double localCharsPerSecond() const { return m_queue.localCharsPerSecond; }
    // The ids of the lines being prepared, in queue order.
    [[nodiscard]] QList<QUuid> prefetchIDs() const;

    struct Prepared;
    struct PrefetchEntry;
    class LineWait;
    class PrefetchTask;

private:
    QCoro::Task<void> drain();
    QCoro::Task<Result<void>> play(SpeechJob job);
    QCoro::Task<Result<void>> playLocal(SpeechJob job);
    QCoro::Task<Result<void>> playCloud(SpeechJob job);
    QCoro::Task<std::optional<Prepared>> takePrefetched(SpeechJob job);
    QCoro::Task<void> prefetchRemote(SpeechJob job, std::shared_ptr<PrefetchTask> task);
    QCoro::Task<void> prefetchLocal(HttpRequest request, std::shared_ptr<PrefetchTask> previous,
                                    std::shared_ptr<PrefetchTask> task, std::shared_ptr<PrefetchStream> stream);
    QCoro::Task<void> runSelfTest(SpeechSettings settings);
    // Starts the player through `start` and waits for this line's end (or a skip or stop).
    QCoro::Task<std::optional<Failure>> waitForPlayer(const SpeechJob& job,
                                                      std::function<void(PlayerCallbacks)> start,
                                                      std::function<void()> onGenerated = {});
    void resumeFinished();
    void speechStarted(const SpeechJob& job);
    [[nodiscard]] double generationRate(const SpeechJob& job, bool live) const;
    [[nodiscard]] float volumeOf(const SpeechJob& job) const;
    [[nodiscard]] double secondsUntil(SteadyTime t) const { return secondsBetween(m_options.clock->now(), t); }
    [[nodiscard]] std::optional<bool> styleVoices() const;
    [[nodiscard]] QString ruEngine() const;
    void log(const QString& line) const;

    Options m_options;
    SpeechQueue m_queue;
    QList<std::shared_ptr<PrefetchEntry>> m_prefetches;
    bool m_busy = false;
    std::shared_ptr<LineWait> m_finished;
    int m_generation = 0;
    QHash<QString, double> m_generationRates;
    bool m_currentGenerated = false;
};

}  // namespace tolveramin
