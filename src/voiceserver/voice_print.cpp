/*
 * Describes a speaker by numbers: a vector of spectral shape and a score from pitch. The vector
 * reuses the voice detector's frames, so its frame size and start positions must match the
 * detector's.
 */
#include "voiceserver/voice_print.h"

#include "voiceserver/pitch_tracker.h"
#include "voiceserver/spectrum.h"
#include "voiceserver/voice_activity.h"

#include <cmath>

namespace tolveramin::voiced::VoicePrint {

namespace {
constexpr std::size_t kBands = kLength / 2;
}

std::vector<float> embedding(const std::vector<float>& samples16k)
{
    const std::vector<float> speech = VoiceActivity::probabilities(samples16k);
    const std::size_t frame = VoiceActivity::kFrame;
    const double binHz = 16000.0 / frame;
    std::vector<double> sum(kBands, 0.0), sumSquares(kBands, 0.0);
    int used = 0;
    for (std::size_t f = 0; f < speech.size(); ++f) {
        // The detector drops a last piece shorter than half a frame, so each start here lies
        // inside the samples.
        if (speech[f] < 0.5) continue;
        const std::size_t start = f * frame;
        const std::size_t count = std::min(frame, samples16k.size() - start);
        const std::vector<float> power = powerSpectrum(samples16k.data() + start, count, frame);
        // The small start value keeps the logarithm finite for a band that gets no power.
        std::vector<double> bands(kBands, 1e-10);
        for (std::size_t k = 1; k < power.size(); ++k) {
            const double hz = k * binHz;
            if (hz < 100 || hz >= 7000) continue;
            // A bin at 1000 Hz gives ln 10 / ln 70 * 24 = 13.007, so band 13.
            const auto band = static_cast<std::size_t>(std::log(hz / 100.0) / std::log(70.0) * kBands);
            bands[std::min(band, kBands - 1)] += power[k];
        }
        double mean = 0;
        for (double& b : bands) { b = std::log(b); mean += b; }
        mean /= kBands;
        for (std::size_t b = 0; b < kBands; ++b) {
            // A gain multiplies every band alike, which adds a constant to the logarithms;
            // subtracting the mean cancels it.
            const double shape = bands[b] - mean;
            sum[b] += shape;
            sumSquares[b] += shape * shape;
        }
        ++used;
    }
    if (used == 0) return {};
    std::vector<float> out(kLength);
    double norm = 0;
    for (std::size_t b = 0; b < kBands; ++b) {
        const double mean = sum[b] / used;
        // Rounding can push the variance just below zero, and its root would be NaN.
        const double spread = std::sqrt(std::max(0.0, sumSquares[b] / used - mean * mean));
        out[b] = static_cast<float>(mean);
        // Means fill the first half, spreads the second.
        out[kBands + b] = static_cast<float>(spread);
        norm += mean * mean + spread * spread;
    }
    norm = std::sqrt(norm);
    if (norm > 0)
        for (float& v : out) v = static_cast<float>(v / norm);
    return out;
}

std::optional<float> femaleScore(const std::vector<float>& samples, int rate)
{
    const auto hz = PitchTracker::median(samples, rate);
    if (!hz) return std::nullopt;
    // 195 Hz gives 0.88 and 135 Hz gives 0.12.
    return static_cast<float>(1.0 / (1.0 + std::exp(-(*hz - 165.0) / 15.0)));
}

}  // namespace tolveramin::voiced::VoicePrint
