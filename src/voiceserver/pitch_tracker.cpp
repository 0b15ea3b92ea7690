/*
 * Slides a window over the sound, skips the quiet parts, and turns the lag at which a window best
 * matches itself into a frequency. The median is taken over those per-window values, so a few
 * wrong ones hardly move it.
 */
#include "voiceserver/pitch_tracker.h"

#include <algorithm>
#include <cmath>

namespace tolveramin::voiced::PitchTracker {

std::vector<float> voicedPitches(const std::vector<float>& samples, int rate)
{
    std::vector<float> out;
    if (rate <= 0) return out;
    const auto frame = static_cast<std::size_t>(rate * 0.040);
    const auto hop = static_cast<std::size_t>(rate * 0.020);
    // At 16000 Hz the frame is 640 samples, the hop 320, and the lags run from 35 to 266.
    const auto minLag = static_cast<std::size_t>(rate / 450.0);
    const auto maxLag = static_cast<std::size_t>(rate / 60.0);
    // A hop of 0, as at a rate of 49, would keep the loop below on the same start forever.
    if (frame <= maxLag || hop == 0) return out;
    // Each window needs maxLag samples beyond its frame, because x[i + lag] reads that far; a
    // sound shorter than both together gives no values.
    for (std::size_t start = 0; start + frame + maxLag <= samples.size(); start += hop) {
        const float* x = samples.data() + start;
        double energy = 0;
        for (std::size_t i = 0; i < frame; ++i) energy += double(x[i]) * x[i];
        const double rms = std::sqrt(energy / frame);
        if (rms < 0.0056) continue;   // -45 dBFS
        double best = 0;
        std::size_t bestLag = 0;
        for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
            double cross = 0, shifted = 0;
            for (std::size_t i = 0; i < frame; ++i) {
                cross += double(x[i]) * x[i + lag];
                shifted += double(x[i + lag]) * x[i + lag];
            }
            const double r = cross / std::sqrt(energy * shifted + 1e-12);
            if (r > best) { best = r; bestLag = lag; }
        }
        if (best < 0.55 || bestLag == 0) continue;
        // Prefer the shortest lag whose correlation is close to the best: the longer ones
        // are multiples of the period (octave errors).
        for (std::size_t divisor = 4; divisor >= 2; --divisor) {
            // With a period of 80 samples at 16000 Hz, a bestLag of 240 would read as 67 Hz.
            // Divisor 4 tries 60, which matches poorly, then divisor 3 tries 80, giving 200 Hz.
            const std::size_t lag = bestLag / divisor;
            if (lag < minLag) continue;
            double cross = 0, shifted = 0;
            for (std::size_t i = 0; i < frame; ++i) {
                cross += double(x[i]) * x[i + lag];
                shifted += double(x[i + lag]) * x[i + lag];
            }
            if (cross / std::sqrt(energy * shifted + 1e-12) > 0.9 * best) { bestLag = lag; break; }
        }
        out.push_back(static_cast<float>(rate) / static_cast<float>(bestLag));
    }
    return out;
}

std::optional<float> median(const std::vector<float>& samples, int rate)
{
    std::vector<float> pitches = voicedPitches(samples, rate);
    if (pitches.size() < 4) return std::nullopt;
    // Only a partial sort is needed; for an even count this picks the upper middle value, such as
    // the third smallest of four.
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

}  // namespace tolveramin::voiced::PitchTracker
