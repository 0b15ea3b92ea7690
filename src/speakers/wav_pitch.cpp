/*
 * Estimates the typical voice pitch of a sound file by autocorrelation. median() streams the file
 * in blocks, cuts the first channel into frames and passes each to framePitch(), which returns a
 * frequency or nothing. Only the frequencies found are kept, and the middle one after sorting is
 * the answer.
 */
#include "speakers/wav_pitch.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tolveramin::WavPitch {

namespace {

struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// The pitch of one frame, or none (quiet, or no lag correlating above 0.3 of the energy).
std::optional<double> framePitch(const std::vector<float>& x, std::size_t shortest, std::size_t longest, double rate)
{
    const std::size_t w = x.size();
    double energy = 0;
    for (const float s : x) energy += double(s) * s;
    if (std::sqrt(energy / double(w)) < 0.02) return std::nullopt;
    std::size_t bestLag = 0;
    double best = 0;
    // The upper bound is exclusive: at 48000 Hz a frame has 1920 samples and the lags run from 120
    // (400 Hz) to 684 (about 70 Hz).
    for (std::size_t lag = shortest; lag < longest; ++lag) {
        double c = 0;
        // Longer lags sum fewer products, which favours the true period over its multiples: a 200
        // Hz tone at 48000 Hz matches at lags 240 and 480, but with 1680 products against 1440.
        for (std::size_t i = 0; i + lag < w; ++i) c += double(x[i]) * x[i + lag];
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    // At rates under 400 the search starts at lag 0, which no other lag can beat; the test then
    // gives no pitch instead of dividing by zero.
    if (bestLag >= 1 && best > 0.3 * energy) return rate / double(bestLag);
    return std::nullopt;
}

}  // namespace

std::optional<double> median(const QString& path)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, FileCloser> file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.samplerate <= 0) return std::nullopt;
    const double rate = info.samplerate;
    const auto w = static_cast<std::size_t>(rate * 0.04);
    const auto shortest = static_cast<std::size_t>(rate / 400);
    const auto longest = static_cast<std::size_t>(rate / 70);
    // Also guarantees that w is at least 1, which the frame filling below and the division by w in
    // framePitch() rely on.
    if (!(longest < w)) return std::nullopt;

    // A complete frame waits until one more sample shows that it does not end the file.
    std::vector<float> frame, waiting;
    frame.reserve(w);
    std::vector<double> pitches;
    std::size_t total = 0;
    constexpr sf_count_t kBlockFrames = 4096;
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * static_cast<std::size_t>(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), block.data(), kBlockFrames);
        if (got < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) return std::nullopt;
        if (got == 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float sample = block[static_cast<std::size_t>(i) * static_cast<std::size_t>(info.channels)];
            if (!waiting.empty()) {
                if (const auto hz = framePitch(waiting, shortest, longest, rate)) pitches.push_back(*hz);
                waiting.clear();
            }
            frame.push_back(sample);
            ++total;
            if (frame.size() == w) {
                waiting.swap(frame);
                frame.clear();
            }
        }
    }
    if (!(w < total)) return std::nullopt;
    if (pitches.size() < 5) return std::nullopt;
    std::sort(pitches.begin(), pitches.end());
    // With an even count this is the upper of the two middle values: index 3 of 6.
    return pitches[pitches.size() / 2];
}

}  // namespace tolveramin::WavPitch
