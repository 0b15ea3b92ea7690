/*
 * Turns the wishes of one spoken line into plain numbers for the effect chain, and keeps what must
 * carry over between lines. apply() is called once per line and remembers the line, its gains and
 * the reverb place. updateSceneGain() then moves the scene part of the gain in small steps, using
 * the values that apply() stored.
 */
#include "localtts/voice_fx.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {

using Kind = EqBand::Kind;

EqBand band(Kind kind, float frequency, float bandwidth = 1.0f, float gain = 0.0f)
{
    return EqBand{kind, true, frequency, bandwidth, gain};
}

}  // namespace

FxChainSettings VoiceFxState::apply(const VoiceFX& fx, ScenePlace place, float voiceGain)
{
    m_fx = fx;
    FxChainSettings s;
    const bool transmitted = fx.line != VoiceFX::Line::Normal;
    const bool whisper = fx.style == VoiceFX::Style::Whisper;
    const bool shout = fx.style == VoiceFX::Style::Shout;

    switch (fx.line) {
    case VoiceFX::Line::Phone:
        s.bands = {band(Kind::HighPass, 320), band(Kind::LowPass, 3400),
                   band(Kind::Parametric, 1500, 1.2f, 6)};
        break;
    case VoiceFX::Line::Radio:
        s.bands = {band(Kind::HighPass, 400), band(Kind::LowPass, 3000),
                   band(Kind::Parametric, 1700, 1.3f, 5)};
        break;
    case VoiceFX::Line::Normal:
        // The slots have fixed roles, and one that is not filled stays switched off. Clarity and
        // style shape the equaliser only here; telephone and radio lines use their own three
        // bands.
        s.bands[0] = band(Kind::HighPass, whisper ? 160.0f : 70.0f);
        if (fx.clarity) s.bands[1] = band(Kind::Parametric, 3000, 1.5f, 3);
        if (whisper) s.bands[2] = band(Kind::HighShelf, 6000, 1.0f, 4);
        else if (shout) s.bands[2] = band(Kind::Parametric, 2200, 1.0f, 3);
        break;
    }

    m_baseGain = transmitted ? 3.0f : (shout ? 2.0f : 0.0f);
    if (!fx.scene) m_sceneGain = 0.0f;
    m_voiceGain = voiceGain;
    s.baseGain = m_baseGain;
    // The gains are decibels and simply add up: voice −2, radio 3 and scene 1 give 2 dB.
    s.globalGain = m_voiceGain + m_baseGain + m_sceneGain;

    const bool shoutedNormal = fx.line == VoiceFX::Line::Normal && shout;
    s.distortion = fx.line == VoiceFX::Line::Radio || shoutedNormal;
    s.distortionMix = shoutedNormal ? 4.0f : 10.0f;

    m_reloaded = !m_reverbPlace || *m_reverbPlace != place;
    if (m_reloaded) m_reverbPlace = place;
    s.room = *m_reverbPlace == ScenePlace::Indoor ? ReverbRoom::Medium : ReverbRoom::Small;
    s.reverb = fx.room && fx.line == VoiceFX::Line::Normal;
    switch (*m_reverbPlace) {
    case ScenePlace::Unknown: s.reverbMix = 8; break;
    case ScenePlace::Indoor: s.reverbMix = 18; break;
    case ScenePlace::Outdoor: s.reverbMix = 3; break;
    case ScenePlace::Car: s.reverbMix = 7; break;
    }
    // A whisper indoors gets 18 / 2 = 9 percent.
    if (whisper) s.reverbMix /= 2;

    // A NaN pan would silence both channels; it counts as the centre.
    s.pan = std::isfinite(fx.pan) ? std::clamp(fx.pan, -1.0f, 1.0f) : 0.0f;
    s.dynamics = fx.level || transmitted;
    s.stretchRate = fx.rate;
    // A tempo within about one percent of normal, such as 1.005, is not worth the stretcher's
    // artefacts. Zero, negative and non-finite rates also bypass it.
    s.stretch = std::isfinite(fx.rate) && fx.rate > 0 && std::abs(fx.rate - 1.0f) >= 0.01f;
    return s;
}

float VoiceFxState::sceneTarget(float gameDb)
{
    // The 24 dB between −42 and −18 map to 0…1; −30 dB gives 0.5 and so a target of 0.5 dB.
    const float x = (gameDb + 42.0f) / 24.0f;
    if (x <= 0) return -3.0f;
    return std::min(x, 1.0f) * 7.0f - 3.0f;
}

std::optional<float> VoiceFxState::updateSceneGain(const std::optional<GameLevel>& game, SteadyTime now)
{
    // Without a fresh, finite level the target is 0, so the gain glides back instead of freezing
    // at its last value.
    float target = 0.0f;
    if (m_fx.scene && game && secondsBetween(game->updated, now) < 1.5 && std::isfinite(game->db))
        target = sceneTarget(game->db);
    const float step = std::clamp(target - m_sceneGain, -0.4f, 0.4f);
    const float next = m_sceneGain + step;
    // Differences this small are not applied, so the gain comes to rest close to the target.
    if (std::abs(next - m_sceneGain) <= 0.01f) return std::nullopt;
    m_sceneGain = next;
    return m_sceneGain + m_baseGain + m_voiceGain;
}

}  // namespace tolveramin
