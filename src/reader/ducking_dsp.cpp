/*
 * Lowers captured game sound under the voice and measures how loud the original is. prepare() sets
 * the format and must come before render() for a new one; render() then reads the controls once
 * per block, moves the gain gradually towards its target and returns the energy of the input. The
 * free functions turn that energy into a smoothed level and compute gain ramps.
 */
#include "reader/ducking_dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolveramin {

BandPass BandPass::design(double sampleRate, double centreHz)
{
    // The filter passes its centre frequency at unity gain and unshifted, which lets render()
    // subtract its output from the signal to lower just that band.
    const double w0 = 2.0 * std::numbers::pi * centreHz / sampleRate;
    const double alpha = 2.0 * std::sin(w0);  // sin(w0) / (2·Q) with Q = 0.25
    const double a0 = 1.0 + alpha;
    BandPass f;
    f.b0 = float(alpha / a0);
    f.b2 = float(-alpha / a0);
    f.a1 = float(-2.0 * std::cos(w0) / a0);
    f.a2 = float((1.0 - alpha) / a0);
    return f;
}

DuckingDsp::DuckingDsp(DuckingControls& controls)
    : m_controls(controls), m_filters(std::make_unique<std::array<FilterState, kMaxFilters>>())
{
    prepare(m_sampleRate, m_channels);
}

void DuckingDsp::prepare(double sampleRate, int channels)
{
    m_sampleRate = sampleRate > 0 ? sampleRate : 48000.0;
    m_channels = std::max(channels, 1);
    m_bandPass = BandPass::design(m_sampleRate);
    // Old filter history belongs to the previous stream and would sound as a click in the new one.
    m_filters->fill(FilterState{});
    m_currentGain.store(1.0f, std::memory_order_relaxed);
}

BlockEnergy DuckingDsp::render(const float* in, float* out, std::size_t frames) noexcept
{
    const float target = std::clamp(m_controls.targetGain.load(std::memory_order_relaxed), 0.0f, 1.0f);
    const bool speechOnly = m_controls.speechOnly.load(std::memory_order_relaxed);
    const bool removeVoice = m_controls.removeVoice.load(std::memory_order_relaxed);
    float g = m_currentGain.load(std::memory_order_relaxed);
    // The direction is chosen once per block, from the gain at its start.
    const float seconds = target < g ? m_controls.downSeconds.load(std::memory_order_relaxed)
                                     : m_controls.upSeconds.load(std::memory_order_relaxed);
    BlockEnergy energy;
    energy.frames = frames;
    double sum = 0;
    std::array<FilterState, kMaxFilters>& filters = *m_filters;

    if (speechOnly && m_channels == 2) {
        // Stereo voice path: one step of the gain per frame, one filter on the centre.
        const float k = float(1.0 / std::max(double(seconds) * m_sampleRate, 1.0));
        const float goal = removeVoice ? 0.0f : target;
        FilterState& state = filters[0];
        for (std::size_t i = 0; i < frames; ++i) {
            const float l = in[2 * i];
            const float r = in[2 * i + 1];
            const float mid = 0.5f * (l + r);
            const float side = 0.5f * (l - r);
            const float y = filterStep(m_bandPass, state, mid);
            g += k * (goal - g);
            const float z = removeVoice ? 1.0f : 1.0f - kSpeechOnlyFloor * (1.0f - g);
            // Where the filter passes the signal, y is close to mid and the result is near g ·
            // mid; outside the band y is near zero and z · mid remains.
            const float centre = z * mid - (z - g) * y;
            out[2 * i] = centre + z * side;
            out[2 * i + 1] = centre - z * side;
            sum += double(l) * l + double(r) * r;
        }
        energy.samples = 2 * frames;
    } else {
        // Any other layout: one step of the gain per sample.
        const int channels = m_channels;
        // The gain moves per sample here, so the channel count enters the step to keep the fade
        // equally long in seconds.
        const float k = float(1.0 / std::max(double(seconds) * m_sampleRate * channels, 1.0));
        const std::size_t samples = frames * std::size_t(channels);
        int channel = 0;
        for (std::size_t i = 0; i < samples; ++i) {
            const float x = in[i];
            g += k * (target - g);
            if (speechOnly) {
                FilterState& state = filters[std::min(channel, kMaxFilters - 1)];
                const float y = filterStep(m_bandPass, state, x);
                const float f = 1.0f - kSpeechOnlyFloor * (1.0f - g);
                out[i] = f * x - (f - g) * y;
            } else {
                out[i] = g * x;
            }
            // Measured before the gain, so ducking does not make the game appear quieter.
            sum += double(x) * x;
            if (++channel == channels) channel = 0;
        }
        energy.samples = samples;
    }
    m_currentGain.store(g, std::memory_order_relaxed);
    energy.sumOfSquares = sum;
    return energy;
}

float smoothedLoudness(float db, const BlockEnergy& block, double sampleRate)
{
    if (block.samples == 0 || sampleRate <= 0) return db;
    const double rms = std::sqrt(block.sumOfSquares / double(block.samples));
    // The floor keeps the logarithm finite: silence reads as −100 dB.
    const double level = 20.0 * std::log10(std::max(rms, 0.00001));
    // Longer blocks weigh more: 480 frames at 48000 Hz are 0.01 s, a weight of about 0.0067; from
    // 1.5 s on, the new level replaces the old.
    const double weight = std::min(double(block.frames) / sampleRate / 1.5, 1.0);
    return float(db + (level - db) * weight);
}

double rampedGain(double current, double target, double seconds, double timeConstant)
{
    if (!(timeConstant > 1e-6) || seconds <= 0) return seconds > 0 ? target : current;
    // After one time constant, a gain going from 1.0 to 0.2 stands at about 0.49.
    return target + (current - target) * std::exp(-seconds / timeConstant);
}

void recordLoudness(GameLoudness& loudness, const BlockEnergy& block, double sampleRate, SteadyTime now)
{
    // An empty block must not refresh the stored time, or an old level would look current.
    if (block.samples == 0) return;
    loudness.store(smoothedLoudness(loudness.db(), block, sampleRate), now);
}

}  // namespace tolveramin
