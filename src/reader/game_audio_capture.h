#pragma once

#include "core/clock.h"
#include "reader/game_audio.h"
#include "reader/game_audio_fanout.h"

#include <functional>

namespace tolveramin {

class GameAudioDucker;
class PitchMonitor;

// The status when the game's sound cannot be read for the pitch monitor.
inline constexpr const char16_t* kGameAudioUnavailableStatus =
    u"Субтитры читаются, но звук игры недоступен: пол определяется только по именам.";

// Reading's game-audio capture on the ducker: starts it for the captured window's process
// tree, words its failures as the status line says them, and attaches a streaming client's
// sound once its picture streams steadily. Main thread.
class GameAudioCapture final : public GameAudio {
public:
    // How often a pending client's sound is tried again while it has none yet.
    static constexpr double kRetrySeconds = 2.0;

    GameAudioCapture(GameAudioDucker& ducker, Clock& clock);

    // Whether the client's stream is live now (the hub's rule on the live preview and the
    // time since the window changed). Default: always.
    void setStreamIsLive(std::function<bool()> isLive) { m_streamIsLive = std::move(isLive); }
    // Whether the program is in video mode, for the wording of a failure. Default: game mode.
    void setVideoMode(std::function<bool()> videoMode) { m_videoMode = std::move(videoMode); }

    // While `wanted` says so (voice pitch detection is on), every start hands the game's sound
    // to `samples` through the ducker and lets the pitch monitor listen with a copy of its
    // own, for when the ducker gets none. Default: no listener.
    void setPitch(PitchMonitor* pitch, GameAudioFanOut::Listener samples, std::function<bool()> wanted);
    // In video mode every start also hands the sound to `samples` (the video's loudness gate
    // and speech listener), beside the pitch listener. Default: none.
    void setVideoSamples(GameAudioFanOut::Listener samples) { m_videoSamples = std::move(samples); }

    QCoro::Task<Result<void>> start(SoundTarget target) override;
    QCoro::Task<std::optional<Result<void>>> startWhenStreaming(SoundTarget target) override;
    void stop() override;

private:
    Result<void> startNow(const SoundTarget& target);

    GameAudioDucker& m_ducker;
    Clock& m_clock;
    std::function<bool()> m_streamIsLive;
    std::function<bool()> m_videoMode;
    PitchMonitor* m_pitch = nullptr;
    GameAudioFanOut::Listener m_samples;
    GameAudioFanOut::Listener m_videoSamples;
    std::function<bool()> m_pitchWanted;
    SteadyTime m_lastTry = kDistantPast;
};

}  // namespace tolveramin
