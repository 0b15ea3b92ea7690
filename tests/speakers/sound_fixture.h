#pragma once

// Sound made at test time at 16 kHz: speech from espeak-ng, music from synthesised chords.
#include "voiceserver/espeak_synth.h"
#include "voiceserver/speech_fixture.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace tolveramin::test {

// Speech of a man (pitch 30) or a woman (variant f2, pitch 75), a few sentences with pauses.
inline std::vector<float> speech16k(bool female = false)
{
    voiced::VoiceParams voice;
    if (female) {
        voice.variant = "f2";
        voice.pitch = 75;
    } else {
        voice.pitch = 30;
    }
    return voiced::fixture::speech16k(
        "Where were you last night? I waited for you at the docks until the sun came up. "
        "Next time, call me before you disappear again. We have work to do.",
        "en", voice);
}

// Chords of rich tones (six harmonics), a new chord every `chordSeconds`, with soft attacks;
// `drums` adds a short noise burst at every beat, as most game music has.
inline std::vector<float> music16k(double seconds, double chordSeconds = 0.5, bool drums = false)
{
    const double chords[][3] = {{220.0, 277.2, 329.6}, {196.0, 246.9, 293.7}, {174.6, 220.0, 261.6}, {164.8, 207.7, 246.9}};
    std::vector<float> out(static_cast<std::size_t>(seconds * 16000));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1, 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = i / 16000.0;
        const auto chord = static_cast<std::size_t>(t / chordSeconds) % 4;
        const double inChord = std::fmod(t, chordSeconds);
        const double envelope = std::min(1.0, inChord / 0.03);
        double s = 0;
        for (const double f : chords[chord])
            for (int h = 1; h <= 6; ++h) s += std::sin(2 * std::numbers::pi * f * h * t) / (h * 1.5);
        s *= 0.05 * envelope;
        if (drums) {
            const double inBeat = std::fmod(t, 0.25);
            if (inBeat < 0.04) s += 0.08 * noise(random) * (1 - inBeat / 0.04);
        }
        out[i] = static_cast<float>(s);
    }
    return out;
}

inline std::vector<float> sine16k(double seconds, double hz, float amplitude = 0.1f, double rate = 16000)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

}  // namespace tolveramin::test
