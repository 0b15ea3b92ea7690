#pragma once

#include "core/clock.h"

#include <QString>

#include <array>
#include <optional>

namespace tolveramin {

// The effects that travel with one line to speak: transmission (telephone, radio set),
// delivery (whisper, shout), the room of the place the game shows, levelling, tempo, stereo
// position and per-voice loudness. A plain value; the default is a dry line at normal tempo.
struct VoiceFX {
    enum class Line { Normal, Phone, Radio };
    enum class Style { Normal, Whisper, Shout };

    Line line = Line::Normal;
    bool room = false;     // reverberation of the current place
    bool level = false;    // compression with make-up gain
    float rate = 1.0f;     // tempo of the time-stretch, pitch kept
    bool scene = false;    // gain follows the game's own loudness
    bool clarity = false;  // presence boost in the upper middle band
    Style style = Style::Normal;
    float pan = 0.0f;      // −1 left … +1 right
    QString voiceKey;      // per-voice loudness levelling; empty: none

    friend bool operator==(const VoiceFX&, const VoiceFX&) = default;
};

// The kind of place the captured picture shows (the scene sensor's reading).
enum class ScenePlace { Unknown, Indoor, Outdoor, Car };

// The game's own loudness as the ducker last measured it.
struct GameLevel {
    float db = -120.0f;
    SteadyTime updated = kDistantPast;
};

enum class ReverbRoom { Small, Medium };

// One band of the three-band equaliser. Frequencies in Hz, bandwidth in octaves, gain in dB.
struct EqBand {
    enum class Kind { HighPass, LowPass, Parametric, HighShelf };
    Kind kind = Kind::Parametric;
    bool on = false;
    float frequency = 1000.0f;
    float bandwidth = 1.0f;
    float gain = 0.0f;
    friend bool operator==(const EqBand&, const EqBand&) = default;
};

// Every setting of the effect chain for one line, as a value: what applying a VoiceFX means.
struct FxChainSettings {
    std::array<EqBand, 3> bands{};
    float baseGain = 0.0f;    // dB, from line and style
    float globalGain = 0.0f;  // dB: base + scene + voice, applied after the equaliser
    bool distortion = false;
    float distortionMix = 10.0f;  // wet share in percent
    bool reverb = false;
    ReverbRoom room = ReverbRoom::Small;
    float reverbMix = 8.0f;   // wet share in percent
    float pan = 0.0f;         // clamped to −1 … +1
    bool dynamics = false;
    bool stretch = false;     // false: the time-stretch is bypassed
    float stretchRate = 1.0f;
};

// The per-line gains and the loaded reverb room that the player keeps between lines. Only the
// player's own thread touches it.
class VoiceFxState {
public:
    // The settings of the line `fx` in `place`, with the voice's levelling gain. The scene gain
    // is kept while `fx.scene` stays on and set to 0 when it is off; the reverb room is
    // reloaded (`reloadedRoom()` true) only when the place differs from the one loaded.
    FxChainSettings apply(const VoiceFX& fx, ScenePlace place, float voiceGain);
    [[nodiscard]] bool reloadedRoom() const { return m_reloaded; }
    [[nodiscard]] std::optional<ScenePlace> reverbPlace() const { return m_reverbPlace; }

    // One step of the scene gain: towards the target for the game's loudness, at most 0.4 dB.
    // Returns the new global gain when the scene gain moved by more than 0.01 dB.
    std::optional<float> updateSceneGain(const std::optional<GameLevel>& game, SteadyTime now);

    [[nodiscard]] float sceneGain() const { return m_sceneGain; }
    [[nodiscard]] float baseGain() const { return m_baseGain; }
    [[nodiscard]] float voiceGain() const { return m_voiceGain; }
    [[nodiscard]] const VoiceFX& fx() const { return m_fx; }

    // −3 dB at a game level of −42 dBFS or below to +4 dB at −18 dBFS or above.
    [[nodiscard]] static float sceneTarget(float gameDb);

private:
    VoiceFX m_fx;
    std::optional<ScenePlace> m_reverbPlace;
    bool m_reloaded = false;
    float m_baseGain = 0.0f;
    float m_sceneGain = 0.0f;
    float m_voiceGain = 0.0f;
};

}  // namespace tolveramin
