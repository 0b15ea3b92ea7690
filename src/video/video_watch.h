#pragma once

#include "core/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tolveramin {

class Sleeper;
class VideoActivity;

// Follows a video's pause and play while video mode reads: from the picture (how long the
// live preview has seen no motion) and the sound (when it was last loud). A short pause shows
// in the status line; one that lasts more than 4 s drops the speech queue once and makes the
// phrase voicing refuse phrases until the video plays again. Main thread.
class VideoWatch {
public:
    struct Host {
        // Reading runs in video mode; once false the watch ends.
        std::function<bool()> reading;
        // Seconds since the picture last moved; 0 while the live preview gets no frames.
        std::function<double()> motionAge;
        // The captured window's own sound is in hand (ducking active).
        std::function<bool()> duckingActive;
        std::function<void(const QString&)> setStatus;
        // The status line of a playing video ("Читаю субтитры видео: …").
        std::function<QString()> playingStatus;
        // The pause has lasted: the phrase chain and the waiting speech are dropped.
        std::function<void()> dropQueue;
    };

    static constexpr double kRoundSeconds = 0.25;
    static constexpr double kStillWithSound = 1.8;
    static constexpr double kQuietSeconds = 1.9;
    static constexpr double kStillWithoutSound = 3.0;
    static constexpr double kHardPauseSeconds = 4.0;

    VideoWatch(const Clock& clock, Sleeper& sleeper, const VideoActivity& activity, Host host);
    ~VideoWatch();

    // Starts the watch anew (a running one ends), playing.
    void start();
    void cancel();
    [[nodiscard]] bool isWatching() const { return m_watching; }

    // One round of the watch; false when reading is over and the watch ends.
    bool step();

    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] bool hardPaused() const { return m_hardPaused; }

private:
    QCoro::Task<void> run(quint64 generation);
    [[nodiscard]] bool looksPaused() const;

    const Clock& m_clock;
    Sleeper& m_sleeper;
    const VideoActivity& m_activity;
    Host m_host;
    bool m_paused = false;
    bool m_hardPaused = false;
    bool m_watching = false;
    SteadyTime m_pausedSince = kDistantPast;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
