#pragma once

#include "localtts/voice_fx.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

// The building blocks of the voice effect chain: our own small DSP, sample by sample, with no
// allocation after construction. Each block belongs to one thread (the player's).
namespace tolveramin::dsp {

// One second-order section with the coefficients of the RBJ audio-EQ cookbook.
class Biquad {
public:
    // Butterworth high- and low-pass, peaking band with a bandwidth in octaves, high shelf
    // with slope 1. A band that is off passes the signal unchanged.
    void configure(const EqBand& band, double sampleRate);
    void reset() { m_z1 = m_z2 = 0; }
    [[nodiscard]] bool isOn() const { return m_on; }
    float process(float x)
    {
        const double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return float(y);
    }
    // The magnitude of the response at a frequency, in dB (for tests and views).
    [[nodiscard]] double responseDb(double frequency, double sampleRate) const;

private:
    bool m_on = false;
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_z1 = 0, m_z2 = 0;
};

// Soft clipping of a driven signal (a cubic curve), mixed with the dry signal.
class SoftClip {
public:
    void setMix(float percent) { m_mix = percent / 100.0f; }
    [[nodiscard]] static float curve(float u)
    {
        if (u >= 1.0f) return 2.0f / 3.0f;
        if (u <= -1.0f) return -2.0f / 3.0f;
        return u - u * u * u / 3.0f;
    }
    float process(float x) const
    {
        const float wet = curve(x * kDrive) * kWetLevel;
        return x + m_mix * (wet - x);
    }

    static constexpr float kDrive = 8.0f;       // +18 dB into the curve: gritty, like a cheap set
    static constexpr float kWetLevel = 1.05f;   // the clipped ceiling at −3 dBFS

private:
    float m_mix = 0.1f;
};

// A feed-forward compressor with a peak detector: below the threshold only the make-up gain
// applies; above it the level bends towards threshold + head room and never passes it.
class Compressor {
public:
    struct Settings {
        float thresholdDb = -22.0f;
        float headRoomDb = 6.0f;
        float attackSeconds = 0.003f;
        float releaseSeconds = 0.12f;
        float makeUpDb = 7.0f;
    };
    void configure(const Settings& settings, double sampleRate);
    void reset() { m_envelope = 0; }
    float process(float x);
    // The static curve: output level in dB for a steady input level in dB (make-up included).
    [[nodiscard]] float curveDb(float inputDb) const;

private:
    Settings m_settings;
    float m_attack = 0, m_release = 0, m_threshold = 0, m_makeUp = 1;
    float m_envelope = 0;
};

// A room reverb after the classic parallel-comb / series-allpass design (eight damped combs
// and four allpasses per channel, the right channel slightly detuned), in two sizes. Input is
// the mono sum; output is the stereo wet signal.
class RoomReverb {
public:
    explicit RoomReverb(double sampleRate = 48000);
    void load(ReverbRoom room);
    void reset();
    // Adds the wet share `mix` (0 … 1) of the room to the stereo pair in place.
    void process(float& left, float& right, float mix);
    [[nodiscard]] ReverbRoom room() const { return m_room; }

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t length = 1, index = 0;
        float store = 0;
        float tick(float input, float feedback, float damp1, float damp2)
        {
            const float out = buffer[index];
            store = out * damp2 + store * damp1;
            buffer[index] = input + store * feedback;
            if (++index >= length) index = 0;
            return out;
        }
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t length = 1, index = 0;
        float tick(float input)
        {
            const float delayed = buffer[index];
            buffer[index] = input + delayed * 0.5f;
            if (++index >= length) index = 0;
            return delayed - input;
        }
    };

    double m_rate;
    ReverbRoom m_room = ReverbRoom::Small;
    float m_feedback = 0.8f, m_damp1 = 0.5f, m_damp2 = 0.5f;
    std::array<Comb, 8> m_combL, m_combR;
    std::array<Allpass, 4> m_allL, m_allR;
};

// Constant-power pan of a mono sample, unity on both sides at the centre.
struct PanGains {
    float left = 1, right = 1;
    static PanGains of(float pan);
};

[[nodiscard]] inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace tolveramin::dsp
