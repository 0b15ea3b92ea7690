/*
 * Turns sound of any sample rate into pitch readings. The block means of `append` are stored in
 * one buffer, and a start index walks over it a hop at a time. Each full frame goes through `yin`,
 * and just those with a pitch yield a reading, with their RMS beside it. Samples short of a full
 * frame wait for the next call, so calls must come in stream order.
 */
#include "speakers/pitch_frames.h"

#include <cmath>

namespace tolveramin {

std::size_t PitchFrames::decimation(double sourceRate)
{
    const double n = std::floor(sourceRate / kRate + 0.5);
    return n < 1 ? 1 : static_cast<std::size_t>(n);
}

std::optional<float> PitchFrames::yin(std::span<const float> frame, double rate)
{
    // At 16 kHz the lags run from 40 to 228 samples, so a 1024-sample frame leaves 796 samples to
    // compare at each lag.
    const auto tauMin = static_cast<std::size_t>(rate / 400);
    const auto tauMax = static_cast<std::size_t>(rate / 70);
    if (frame.size() <= tauMax || tauMin < 1) return std::nullopt;

    double energy = 0;
    for (const float x : frame) energy += double(x) * x;
    // The negated comparison also turns away a NaN energy, which a plain `<=` would let through.
    if (!(std::sqrt(energy / frame.size()) > 0.0015)) return std::nullopt;

    // d(τ) over the first (length − τmax) samples, then the cumulative mean normalised form.
    thread_local std::vector<double> normalised;
    normalised.assign(tauMax + 1, 1.0);
    const std::size_t width = frame.size() - tauMax;
    double running = 0;
    for (std::size_t tau = 1; tau <= tauMax; ++tau) {
        double d = 0;
        const float* a = frame.data();
        const float* b = frame.data() + tau;
        for (std::size_t j = 0; j < width; ++j) {
            const double diff = double(a[j]) - b[j];
            d += diff * diff;
        }
        running += d;
        // Dividing by the mean of the differences so far keeps short lags near 1, so the threshold
        // means the same at any loudness.
        normalised[tau] = running > 0 ? d * tau / running : 1.0;
    }
    for (std::size_t tau = tauMin; tau <= tauMax; ++tau) {
        // Taking the first dip under the threshold, not the deepest, avoids picking a multiple of
        // the period, which would read an octave low.
        if (normalised[tau] >= 0.2) continue;
        while (tau + 1 <= tauMax && normalised[tau + 1] < normalised[tau]) ++tau;
        return static_cast<float>(rate / tau);
    }
    return std::nullopt;
}

std::vector<PitchFrames::Reading> PitchFrames::append(std::span<const float> samples, double sourceRate,
                                                      std::vector<float>* decimated)
{
    std::vector<Reading> readings;
    const std::size_t n = decimation(sourceRate);
    const std::size_t blocks = samples.size() / n;
    if (blocks == 0) return readings;
    if (decimated) decimated->reserve(decimated->size() + blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        float sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += samples[b * n + i];
        const float value = sum / static_cast<float>(n);
        m_buffer.push_back(value);
        if (decimated) decimated->push_back(value);
    }
    while (m_buffer.size() - m_start >= kFrame) {
        const std::span<const float> frame(m_buffer.data() + m_start, kFrame);
        if (const auto hz = yin(frame, kRate)) {
            double sum = 0;
            for (const float x : frame) sum += double(x) * x;
            readings.push_back({*hz, static_cast<float>(std::sqrt(sum / kFrame))});
        }
        m_start += kHop;
    }
    // Drop the consumed samples now and then, so the buffer stays small without a copy per hop.
    if (m_start >= 8 * kFrame) {
        // This happens once 8192 samples are consumed, which takes 16 hops.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    return readings;
}

}  // namespace tolveramin
