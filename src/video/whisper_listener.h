#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "reader/video_listener.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
// Made, started and stopped on the main thread; `feed` from any one thread; released on any.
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
    // Everything the listener's thread and the main thread's requests share. It goes on the
    // main thread: a listener released elsewhere (the sound's worker may hold the last
    // reference) hands it there.
    struct Core;
    std::shared_ptr<Core> m_core;
};

}  // namespace tolveramin
