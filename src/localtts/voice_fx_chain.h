#pragma once

#include "core/result.h"
#include "localtts/audio_dsp.h"
#include "localtts/voice_fx.h"

#include <memory>
#include <span>
#include <vector>

namespace tolveramin {

// The effect chain of the local stream player: mono samples of a line at their own rate go
// in, stereo frames at the output rate come out, through
//   resampler → time-stretch → equaliser (3 bands) → gain → distortion → compressor → pan →
//   room reverb.
// The resampler is libswresample's; the time-stretch is SoundTouch's WSOLA (it keeps the
// pitch of speech at 1–3× for a small share of a core); the rest is our own DSP.
//
// Belongs to one thread (the player's); nothing here locks. Allocates only while a line is
// being started or when a block is larger than any before.
class VoiceFxChain {
public:
    static constexpr int kOutputRate = 48000;

    VoiceFxChain();
    ~VoiceFxChain();
    VoiceFxChain(const VoiceFxChain&) = delete;
    VoiceFxChain& operator=(const VoiceFxChain&) = delete;

    // Starts a line with these settings and source rate. Every filter, envelope, room and
    // buffer starts empty, so nothing of an earlier line (a broken one included) carries over.
    // A rate that is not a number in 8 … 192 kHz fails the line.
    Result<void> begin(const FxChainSettings& settings, double sourceRate);
    // The gain after the equaliser, moved while a line plays (the scene gain).
    void setGlobalGain(float db);
    [[nodiscard]] float globalGain() const { return m_globalGainDb; }

    // Appends the stereo frames (interleaved left, right) of these samples to `out`. Some
    // samples stay inside the resampler and the stretch until finish().
    void process(std::span<const float> mono, std::vector<float>& out);
    // Appends what the resampler and the stretch still hold.
    void finish(std::vector<float>& out);

    [[nodiscard]] const FxChainSettings& settings() const { return m_settings; }
    [[nodiscard]] double sourceRate() const { return m_sourceRate; }

    // Whether the samples may enter the chain: every sample finite.
    [[nodiscard]] static bool allFinite(std::span<const float> samples);

private:
    void resample(std::span<const float> in, std::vector<float>& out);
    void stretch(std::span<const float> in, std::vector<float>& out, bool last);
    void effects(std::span<const float> mono, std::vector<float>& out);

    struct Resampler;
    struct Stretch;
    std::unique_ptr<Resampler> m_resampler;
    std::unique_ptr<Stretch> m_stretch;
    FxChainSettings m_settings;
    double m_sourceRate = kOutputRate;
    std::array<dsp::Biquad, 3> m_bands;
    float m_globalGainDb = 0, m_globalGain = 1;
    dsp::SoftClip m_crunch;
    dsp::Compressor m_dynamics;
    dsp::RoomReverb m_reverb{kOutputRate};
    dsp::PanGains m_pan;
    std::vector<float> m_resampled, m_stretched;
};

}  // namespace tolveramin
