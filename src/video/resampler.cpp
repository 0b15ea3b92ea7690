/*
 * Changes the sample rate of mono float blocks through libswresample, holding one converter
 * context across calls so that the tail of one block flows into the next. A block already at the
 * target rate bypasses that context, and a block at a new rate replaces it, dropping whatever the
 * old one still held.
 */
#include "video/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace tolveramin {

struct Resampler::Filter {
    SwrContext* swr = nullptr;
    ~Filter() { swr_free(&swr); }
};

Resampler::Resampler(double targetRate) : m_targetRate(targetRate) {}

Resampler::~Resampler() = default;

std::vector<float> Resampler::convert(std::span<const float> samples, double sampleRate)
{
    // NaN would pass both range comparisons, so it needs the finite test before lround.
    if (samples.empty() || !std::isfinite(sampleRate) || sampleRate < 1000 || sampleRate > 768000) return {};
    const long from = std::lround(sampleRate);
    const long to = std::lround(m_targetRate);
    if (from == to) return {samples.begin(), samples.end()};

    // The rate is recorded before setup, but a failed setup leaves the filter null, so the next
    // block tries again.
    if (!m_filter || m_rate != sampleRate) {
        m_filter.reset();
        m_rate = sampleRate;
        auto filter = std::make_unique<Filter>();
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&filter->swr, &mono, AV_SAMPLE_FMT_FLT, int(to), &mono, AV_SAMPLE_FMT_FLT, int(from), 0,
                                nullptr)
                < 0
            || swr_init(filter->swr) < 0)
            return {};
        m_filter = std::move(filter);
    }

    // What the filter still holds from earlier blocks comes out with this one.
    const int capacity = std::max(int(double(to) * double(samples.size()) / double(from)) + 32,
                                  swr_get_out_samples(m_filter->swr, int(samples.size())));
    // For 480 samples from 48000 to 16000 Hz the capacity is at least 160 + 32 = 192.
    std::vector<float> out(static_cast<std::size_t>(capacity));
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    const auto* source = reinterpret_cast<const uint8_t*>(samples.data());
    const int made = swr_convert(m_filter->swr, &target, capacity, &source, int(samples.size()));
    if (made <= 0) return {};
    out.resize(std::size_t(made));
    return out;
}

}  // namespace tolveramin
