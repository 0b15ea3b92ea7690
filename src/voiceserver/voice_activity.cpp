/*
 * Cuts the samples into frames, measures three cues for each and turns them into one probability
 * per frame. The work takes two passes, because the loudness threshold comes from the levels of
 * the whole recording and no frame can be scored before all are measured.
 */
#include "voiceserver/voice_activity.h"

#include "voiceserver/spectrum.h"

#include <algorithm>
#include <cmath>

namespace tolveramin::voiced::VoiceActivity {

namespace {
constexpr double kRate = 16000.0;

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

struct FrameCues {
    double db = -100;
    double flatness = 1;
    double bandShare = 0;
};

FrameCues cuesOf(const float* x, std::size_t count)
{
    FrameCues cues;
    double energy = 0;
    for (std::size_t i = 0; i < count; ++i) energy += double(x[i]) * x[i];
    // Full-scale samples give about 0 dB, and the 1e-10 holds digital silence at -100 dB instead
    // of minus infinity.
    cues.db = 10.0 * std::log10(energy / kFrame + 1e-10);
    const std::vector<float> power = powerSpectrum(x, count, kFrame);
    const double binHz = kRate / kFrame;
    double total = 1e-20, band = 0, logSum = 0, linSum = 0;
    int flatBins = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double hz = k * binHz;
        const double p = power[k] + 1e-12;
        total += p;
        if (hz >= 80 && hz <= 4000) band += p;
        if (hz >= 100 && hz <= 4000) {
            logSum += std::log(p);
            linSum += p;
            ++flatBins;
        }
    }
    cues.bandShare = band / total;
    // Geometric mean over arithmetic mean: near 1 when the bins are alike, near 0 when a few peaks
    // hold the power.
    if (flatBins > 0) cues.flatness = std::exp(logSum / flatBins) / (linSum / flatBins);
    return cues;
}
}  // namespace

std::vector<float> probabilities(const std::vector<float>& samples16k)
{
    std::vector<FrameCues> frames;
    for (std::size_t start = 0; start < samples16k.size(); start += kFrame) {
        const std::size_t count = std::min(kFrame, samples16k.size() - start);
        if (count < kFrame / 2) break;
        frames.push_back(cuesOf(samples16k.data() + start, count));
    }
    if (frames.empty()) return {};
    std::vector<double> levels;
    levels.reserve(frames.size());
    for (const auto& f : frames) levels.push_back(f.db);
    // Only the element at this index needs its sorted place: with 25 frames, index 2. A floor of
    // -70 dB gives -61, which the clamp raises to -50.
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 10, levels.end());
    const double threshold = std::clamp(levels[levels.size() / 10] + 9.0, -50.0, -30.0);

    std::vector<float> out;
    out.reserve(frames.size());
    for (const auto& f : frames) {
        const double loud = sigmoid((f.db - threshold) / 2.0);
        const double peaked = sigmoid((0.35 - f.flatness) / 0.06);
        const double voiceBand = sigmoid((f.bandShare - 0.55) / 0.08);
        // Multiplying lets one weak cue veto the frame: three cues at their midpoints give only
        // 0.125.
        out.push_back(static_cast<float>(loud * peaked * voiceBand));
    }
    return out;
}

}  // namespace tolveramin::voiced::VoiceActivity
