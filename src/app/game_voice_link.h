#pragma once

#include "core/clock.h"
#include "reader/game_audio_fanout.h"
#include "reader/pitch_monitor.h"
#include "reader/profile_voice_prints.h"

#include <QString>

#include <atomic>
#include <memory>

namespace tolveramin {

class AudioRouter;
class AudioTap;
class CharacterLibrary;
class GameAudioRoute;
class VoicePitchMonitor;
class VoicePrints;

// The game's own voices as the program hears them: one pitch and speech monitor for the
// whole run, fed by the ducker's copy of the game's sound (`listener`) and, for when the
// ducker gives none, by a copy of its own taken through the sound server (`restart`); and
// the voice prints of the character library's current profile, loaded when reading starts.
//
// Main thread, except the listener, which runs on the ducker's sound worker. The ducker must
// be stopped before this is destroyed.
class GameVoiceLink final : public PitchMonitor, public ProfileVoicePrints {
public:
    GameVoiceLink(AudioRouter& router, const CharacterLibrary& library, Clock& clock, const QString& dataFolder);
    ~GameVoiceLink() override;

    [[nodiscard]] VoicePitchMonitor& monitor() { return *m_monitor; }
    [[nodiscard]] VoicePrints& prints() { return *m_prints; }
    // Hands every block of the game's sound to the monitor.
    [[nodiscard]] GameAudioFanOut::Listener listener();
    // Where the game's sound is kept (the last 20 s); before the first start. None: nowhere.
    void setRoute(GameAudioRoute* route) { m_route = route; }

    // PitchMonitor.
    [[nodiscard]] std::optional<float> estimate(double windowSeconds) const override;
    // While on, the monitor's own copy of the sound is also kept in the route set with
    // setRoute, unless the ducker's copy reaches it.
    void setRouteRecording(bool on) override;
    Result<void> restart(SoundTarget target) override;
    QCoro::Task<void> stop() override;
    [[nodiscard]] SpeechShare speechShare(SteadyTime from, SteadyTime to) const override;

    // ProfileVoicePrints.
    void loadCurrentProfile() override;

    // Whether the monitor's own copy of the sound runs.
    [[nodiscard]] bool listensItself() const { return bool(m_tap); }

private:
    void dropOwnTap();

    AudioRouter& m_router;
    const CharacterLibrary& m_library;
    Clock& m_clock;
    std::unique_ptr<VoicePitchMonitor> m_monitor;
    std::unique_ptr<VoicePrints> m_prints;
    std::unique_ptr<GameAudioFanOut> m_ownFanOut;  // outlives m_tap, which calls it
    std::unique_ptr<AudioTap> m_tap;
    GameAudioRoute* m_route = nullptr;
    std::atomic<bool> m_routeRecording{false};
};

}  // namespace tolveramin
