/*
 * Builds the audio that the recognition and voice tests listen to: synthesized speech, silence,
 * noise and tones, as float samples. Speech is collected from the engine at its own rate and then
 * resampled to 16 kHz. The tests call EspeakSynth::initialize() before they ask for speech.
 */
#pragma once

// Speech fixtures made by espeak-ng at test time, at 16 kHz like the recognition routes take.
#include "voiceserver/espeak_synth.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tolveramin::voiced::fixture {

// Resamples by linear interpolation between neighbouring samples. From 22050 to 16000 Hz, output
// sample 1 falls at input position 1.378, so it is about 0.622 of in[1] plus 0.378 of in[2].
inline std::vector<float> toRate(const std::vector<float>& in, double from, double to)
{
    if (in.empty() || from == to) return in;
    const auto n = static_cast<std::size_t>(in.size() * to / from);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double p = i * from / to;
        const auto k = static_cast<std::size_t>(p);
        const double f = p - k;
        // The last position may have no right-hand neighbour, in which case the last input sample
        // is used as it is.
        out[i] = k + 1 < in.size() ? static_cast<float>((1 - f) * in[k] + f * in[k + 1])
                                   : in[std::min(k, in.size() - 1)];
    }
    return out;
}

// Speech at the engine's own rate (22050 Hz); empty when espeak-ng fails.
inline std::vector<float> speech(const std::string& text, const std::string& language,
                                 const VoiceParams& voice)
{
    std::vector<float> out;
    EspeakSynth::synthesize(text, language, voice, 1.0, [&](const float* s, std::size_t n) {
        out.insert(out.end(), s, s + n);
        return true;
    });
    return out;
}

inline std::vector<float> speech16k(const std::string& text, const std::string& language,
                                    const VoiceParams& voice)
{
    return toRate(speech(text, language, voice), EspeakSynth::sampleRate(), 16000);
}

inline std::vector<float> silence(double seconds) { return std::vector<float>(std::size_t(seconds * 16000), 0.0f); }

inline std::vector<float> whiteNoise(double seconds, float level)
{
    // The fixed seed gives the same noise on each run, so tests that compare against thresholds
    // stay repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> d(-level, level);
    std::vector<float> out(std::size_t(seconds * 16000));
    for (float& s : out) s = d(random);
    return out;
}

// A sine with a peak of 0.3, well inside the range of -1 to 1.
inline std::vector<float> tone(double seconds, double hz, int rate = 16000)
{
    std::vector<float> out(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * hz * i / rate));
    return out;
}

}  // namespace tolveramin::voiced::fixture
