/*
 * Scores sound windows for speech and for music from level and spectrum alone. `feed` gathers
 * samples and passes each full window to `classify`, which has `measure` reduce every sub-frame to
 * four numbers and then combines them over the window. Soft thresholds turn these into scores, so
 * a small change in the sound moves a score gradually. Just the pending samples live between
 * calls; `classify` itself keeps no state.
 */
#include "speakers/sound_classifier.h"

#include "core/fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace tolveramin {

namespace {

constexpr std::size_t kSub = 512;  // 32 ms at 16 kHz
constexpr double kRate = 16000;

// Rises from 0 at `edge0` to 1 at `edge1` with flat ends; the edges must differ, as their
// difference is the divisor.
double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

const std::array<double, kSub>& hann()
{
    static const auto window = [] {
        std::array<double, kSub> w{};
        for (std::size_t i = 0; i < kSub; ++i) w[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / (kSub - 1));
        return w;
    }();
    return window;
}

struct SubFrame {
    double rms = 0;
    double flatness = 1;   // of the power spectrum from 100 to 5000 Hz
    double voiceBand = 0;  // energy 250–4000 Hz over energy above 60 Hz
    double power = 0;      // energy above 60 Hz
};

// Reads `kSub` samples from `x` whatever its size, so callers must pass a full sub-frame.
SubFrame measure(std::span<const float> x)
{
    SubFrame out;
    double sum = 0;
    for (const float s : x) sum += double(s) * s;
    out.rms = std::sqrt(sum / double(x.size()));
    std::array<std::complex<double>, kSub> bins{};
    for (std::size_t i = 0; i < kSub; ++i) bins[i] = double(x[i]) * hann()[i];
    fftInPlace(bins.data(), bins.size());
    // A bin is 31.25 Hz wide and the fraction is cut off: 60 Hz gives bin 1, 250 Hz bin 8 and 4000
    // Hz bin 128.
    const auto bin = [](double hz) { return static_cast<std::size_t>(hz * kSub / kRate); };
    double all = 0, voice = 0, logSum = 0, linSum = 0;
    std::size_t flatCount = 0;
    for (std::size_t k = bin(60); k < kSub / 2; ++k) {
        const double p = std::norm(bins[k]);
        all += p;
        if (k >= bin(250) && k <= bin(4000)) voice += p;
        if (k >= bin(100) && k <= bin(5000)) {
            // The small offset keeps the logarithm finite for an empty bin.
            logSum += std::log(p + 1e-12);
            linSum += p;
            ++flatCount;
        }
    }
    out.power = all;
    out.voiceBand = all > 0 ? voice / all : 0;
    // Geometric over arithmetic mean: near 1 when the power is spread evenly, near 0 when a few
    // bins hold it.
    if (flatCount > 0 && linSum > 0) out.flatness = std::exp(logSum / double(flatCount)) / (linSum / double(flatCount));
    return out;
}

}  // namespace

SoundClassifier::Scores SoundClassifier::classify(std::span<const float> window)
{
    // A 15600-sample window gives 30 sub-frames; the last 240 samples are not measured.
    const std::size_t count = window.size() / kSub;
    if (count == 0) return {};
    std::vector<SubFrame> subs;
    subs.reserve(count);
    double meanRms = 0;
    for (std::size_t i = 0; i < count; ++i) {
        subs.push_back(measure(window.subspan(i * kSub, kSub)));
        meanRms += subs.back().rms;
    }
    meanRms /= double(count);
    if (meanRms < 0.003) return {};

    int quiet = 0;
    double dbSum = 0, dbSquares = 0, power = 0, voicePower = 0, tonalSum = 0, tonalWeight = 0;
    for (const SubFrame& s : subs) {
        if (s.rms < 0.5 * meanRms) ++quiet;
        const double db = 20 * std::log10(std::max(s.rms, 1e-5));
        dbSum += db;
        dbSquares += db * db;
        power += s.power;
        // Multiplying the share by its power gives back the voice energy, so loud sub-frames count
        // for more than quiet ones.
        voicePower += s.voiceBand * s.power;
        // Loud sub-frames tell the timbre; quiet ones are mostly pauses and tails.
        if (s.rms >= 0.5 * meanRms) {
            tonalSum += (1 - s.flatness) * s.rms;
            tonalWeight += s.rms;
        }
    }
    const double lowEnergy = double(quiet) / double(count);
    const double meanDb = dbSum / double(count);
    // Rounding can push the variance of a steady level just below zero, and the square root would
    // then be NaN.
    const double modulation = std::sqrt(std::max(0.0, dbSquares / double(count) - meanDb * meanDb));
    const double voiceBand = power > 0 ? voicePower / power : 0;
    const double tonality = tonalWeight > 0 ? tonalSum / tonalWeight : 0;

    Scores scores;
    // A low-energy share of 0.235 and a modulation of 7 dB each sit midway between their edges, so
    // each adds 0.25 and `pauses` is 0.5.
    const double pauses = 0.5 * smoothstep(0.12, 0.35, lowEnergy) + 0.5 * smoothstep(4, 10, modulation);
    // The factors multiply, so one measure at or below its lower edge brings the speech score to
    // 0.
    scores.speech = std::clamp(pauses * smoothstep(0.35, 0.6, voiceBand) * smoothstep(0.2, 0.45, tonality), 0.0, 1.0);
    const double steady = (1 - smoothstep(0.08, 0.25, lowEnergy)) * (1 - smoothstep(5, 10, modulation));
    scores.music = std::clamp(steady * smoothstep(0.55, 0.8, tonality), 0.0, 1.0);
    return scores;
}

std::vector<SoundClassifier::Scores> SoundClassifier::feed(std::span<const float> samples)
{
    std::vector<Scores> out;
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    std::size_t start = 0;
    while (m_pending.size() - start >= kWindow) {
        out.push_back(classify(std::span<const float>(m_pending.data() + start, kWindow)));
        start += kHop;
    }
    // The half window that the next result overlaps stays in the buffer.
    if (start > 0) m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(start));
    return out;
}

}  // namespace tolveramin
