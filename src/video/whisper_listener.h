#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "reader/video_listener.h"
#include "video/resampler.h"
#include "video/speech_segmenter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace tolveramin {

class LocalVoiceEngine;
struct LocalTranscript;

// The speech listener that hears a video with the local voice server's speech model. Fed
// sound is converted to 16 kHz and cut into stretches of speech (SpeechSegmenter) on the
// listener's own thread, "tolveramin.video.whisper"; each closed stretch goes to the main
// thread, where one request at a time sends it to the server's recognition, oldest first
// (the 8 newest wait; older ones are dropped when recognition falls behind). Every text with
// a letter in it becomes a phrase, handed to `onPhrase` on the listener's thread.
//
// Made, started, stopped and destroyed on the main thread; `feed` from any one thread.
class WhisperListener final : public VideoListener {
public:
    // What the listener needs of the local voice engine; engineOf() gives the real one.
    struct Engine {
        std::function<bool()> hasModel;
        std::function<QCoro::Task<Result<LocalTranscript>>(std::vector<float> samples, QString language,
                                                            QString quality)>
            transcribe;
    };
    [[nodiscard]] static Engine engineOf(LocalVoiceEngine& engine);

    static constexpr std::size_t kWaitingSegments = 8;
    static constexpr std::size_t kWarmUpSamples = 8000;  // 0.5 s of silence loads the model first

    // `quality` is handed to the model with every request.
    WhisperListener(Engine engine, QString quality, Clock& clock = Clock::system());
    ~WhisperListener() override;

    void setOnPhrase(PhraseSink sink) override;
    void setOrigin(SteadyTime origin) override;
    QCoro::Task<Result<void>> start(QString language) override;
    QCoro::Task<void> stop() override;
    void feed(std::span<const float> samples, double sampleRate) override;

    // Blocks until the listener's thread has handled everything fed and handed over so far;
    // what it sent to the main thread is then waiting in the main thread's event queue.
    // Not from the listener's thread.
    void waitIdle();

private:
    // Listener thread.
    void take(std::vector<float> block, double rate, double heardAt);
    // Main thread.
    void enqueue(quint64 generation, SpeechSegment segment);
    void startWorker();
    static QCoro::Task<void> work(WhisperListener* self, std::shared_ptr<bool> alive, quint64 generation);
    void emitPhrase(VideoPhrase phrase);

    Engine m_engine;
    QString m_quality;
    Clock& m_clock;
    std::atomic<SteadyTime::rep> m_origin;
    std::mutex m_sinkLock;
    PhraseSink m_onPhrase;
    std::atomic<quint64> m_generation{0};

    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr;   // lives on m_thread; work posted to it runs there
    std::unique_ptr<QObject> m_main;  // lives on the main thread; segments are posted to it

    // Listener thread only.
    bool m_running = false;
    quint64 m_runGeneration = 0;
    Resampler m_resampler{SpeechSegmenter::kRate};
    SpeechSegmenter m_segmenter;

    // Main thread only.
    QString m_language;
    bool m_workerOpen = false;   // warmed up: segments may go to the model
    bool m_working = false;
    std::deque<SpeechSegment> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
