#pragma once

#include "core/clock.h"
#include "reader/game_audio_fanout.h"
#include "reader/video_listener.h"
#include "reader/video_reading.h"
#include "video/video_watch.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace tolveramin {

class GameAudio;
class Sleeper;
class SubtitleReader;
class VideoActivity;
class VideoSettings;
class VideoSpeakers;

// Video mode's side of reading: the start of either method (the captions read off the
// picture by the scan loop, or the speech heard in the window's sound by a speech listener),
// the watch of the video's pause and play, and the hand-over of heard phrases to the reader.
// Main thread, except the sound sink (the sound's worker thread) and the listener's phrases
// (its own thread), which only pass work on.
class VideoModeReading final : public VideoReading {
public:
    // Makes the speech listener of the speech method for the local model's quality setting;
    // none when this build has no listener.
    using ListenerFactory = std::function<std::unique_ptr<VideoListener>(const QString& localQuality)>;

    struct Parts {
        const Clock* clock = nullptr;           // none: the machine's clock
        Sleeper* sleeper = nullptr;             // none: event-loop timers
        const VideoSettings* video = nullptr;   // required
        GameAudio* gameAudio = nullptr;         // none: no sound is taken (the speech method fails)
        VideoActivity* activity = nullptr;      // required
        VideoSpeakers* speakers = nullptr;      // none: no speakers to empty
        ListenerFactory makeListener;           // none: the speech method says it is missing
        std::function<QString()> localQuality;  // none: "8bit"
        // The window's own sound is in hand. None: the reader's ducking state.
        std::function<bool()> duckingActive;
        // Video reading starts: the phrase voicing forgets the last run (context, cues…).
        std::function<void()> onStart;
        // A lasting pause: the phrase chain is cancelled and the waiting speech dropped.
        std::function<void()> dropQueue;
    };

    static inline const QString kWholeScreenRefusal = QStringLiteral(
        "Для перевода по голосу выберите окно с видео (браузер или плеер), а не весь экран.");
    static inline const QString kNoSoundStatus = QStringLiteral(
        "Не удалось перехватить звук окна: включите звук в видео и нажмите «Начать» снова.");
    static inline const QString kNoListenerStatus = QStringLiteral(
        "Распознавание речи в этой сборке программы недоступно: выберите перевод по субтитрам.");

    explicit VideoModeReading(Parts parts);
    ~VideoModeReading() override;

    // The reader this serves; before any start.
    void attach(SubtitleReader& reader);
    // What the captured window's sound is handed to (the loudness gate and the listener);
    // the game-audio capture calls it on its worker thread.
    [[nodiscard]] GameAudioFanOut::Listener soundSink();

    // VideoReading.
    QCoro::Task<Result<void>> start(CaptureTarget picture, SoundTarget sound) override;
    void stop() override;
    [[nodiscard]] bool paused() const override { return m_watch.paused(); }

    [[nodiscard]] bool hardPaused() const { return m_watch.hardPaused(); }
    // Origin of the phrase times of this run.
    [[nodiscard]] SteadyTime startedAt() const { return m_startedAt; }
    [[nodiscard]] VideoWatch& watch() { return m_watch; }
    [[nodiscard]] bool listening() const;

private:
    // The listener the sound goes to, shared with the sound's worker thread.
    struct Tap {
        std::mutex lock;
        std::shared_ptr<VideoListener> listener;
    };

    [[nodiscard]] const Clock& clock() const { return m_parts.clock ? *m_parts.clock : Clock::system(); }
    [[nodiscard]] bool readingVideo() const;
    [[nodiscard]] QString playingStatus() const;
    [[nodiscard]] bool speechMethod() const;
    void dropListener();
    [[nodiscard]] bool duckingActive() const;

    Parts m_parts;
    QPointer<SubtitleReader> m_reader;
    VideoWatch m_watch;
    std::shared_ptr<Tap> m_tap = std::make_shared<Tap>();
    SteadyTime m_startedAt = kDistantPast;
    quint64 m_generation = 0;
};

}  // namespace tolveramin
