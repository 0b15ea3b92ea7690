/*
 * Turns one synthesized phrase into mono samples at the mix rate and the wanted speed. render()
 * first resamples through to48k(), then changes the tempo with SoundTouch while the pitch stays,
 * and last trims the silent end. No state survives a call, so phrases do not affect each other.
 */
#include "video/file_dub_stages.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <SoundTouch.h>

#include <cmath>

namespace tolveramin::FileDubStages {
namespace {

Failure renderFailure(const QString& why)
{
    return Failure{FailureKind::Unknown, QStringLiteral("Не удалось подогнать фразу по времени."),
                   QStringLiteral("file dub render: ") + why};
}

Result<std::vector<float>> to48k(const std::vector<float>& samples, double rate)
{
    if (std::lround(rate) == std::lround(kMixRate)) return samples;
    SwrContext* swr = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, int(kMixRate), &mono, AV_SAMPLE_FMT_FLT, int(std::lround(rate)),
                            0, nullptr) < 0
        || swr_init(swr) < 0) {
        swr_free(&swr);
        return renderFailure(QStringLiteral("no resampler"));
    }
    const int capacity = swr_get_out_samples(swr, int(samples.size()));
    std::vector<float> out(std::size_t(std::max(capacity, 0)) + 64);
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    const auto* source = reinterpret_cast<const uint8_t*>(samples.data());
    int made = swr_convert(swr, &target, int(out.size()), &source, int(samples.size()));
    if (made >= 0) {
        target = reinterpret_cast<uint8_t*>(out.data() + made);
        // The resampler holds back some samples for its filter; a call with null input drains
        // them, or the end of the phrase would be missing.
        const int tail = swr_convert(swr, &target, int(out.size()) - made, nullptr, 0);
        made = tail < 0 ? tail : made + tail;
    }
    swr_free(&swr);
    if (made < 0) return renderFailure(QStringLiteral("resampling failed"));
    out.resize(std::size_t(made));
    return out;
}

}  // namespace

Result<std::vector<float>> render(const std::vector<float>& samples, double rate, float speed)
{
    if (samples.empty()) return std::vector<float>{};
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(rate > 0) || !(speed > 0) || !std::isfinite(speed)) return renderFailure(QStringLiteral("bad rate or speed"));
    Result<std::vector<float>> at48 = to48k(samples, rate);
    if (!at48) return at48.failure();
    // The length to aim for, in samples at the mix rate: 24000 samples at 24000 Hz and speed 1.25
    // give 38400.
    const auto expected = std::size_t(double(samples.size()) / rate * kMixRate / double(speed));
    std::vector<float> out;
    if (std::abs(speed - 1.0f) < 1e-6f) {
        out = std::move(*at48);
    } else {
        soundtouch::SoundTouch stretch;
        stretch.setSampleRate(unsigned(kMixRate));
        stretch.setChannels(1);
        stretch.setTempo(double(speed));
        stretch.setPitch(1.0);
        constexpr std::size_t kBlock = 4096;
        out.reserve(expected + 24000);
        std::vector<float> block(kBlock);
        const auto collect = [&] {
            for (;;) {
                const unsigned got = stretch.receiveSamples(block.data(), unsigned(kBlock));
                if (got == 0) return;
                out.insert(out.end(), block.begin(), block.begin() + got);
            }
        };
        for (std::size_t at = 0; at < at48->size(); at += kBlock) {
            const std::size_t n = std::min(kBlock, at48->size() - at);
            stretch.putSamples(at48->data() + at, unsigned(n));
            collect();
        }
        // SoundTouch works on windows and keeps a remainder inside; flush() pushes it out and may
        // add silence. The cap below therefore allows half a second over the expected length.
        stretch.flush();
        collect();
        if (out.size() > expected + 24000) out.resize(expected + 24000);
    }
    // Trailing silence goes, but never more than half of what the phrase should last.
    std::size_t keep = out.size();
    while (keep > expected / 2 && std::abs(out[keep - 1]) < 0.0001f) --keep;
    // With 38400 samples expected, even an entirely silent result keeps 19200. A result already
    // shorter than that floor is not trimmed at all.
    out.resize(keep);
    return out;
}

}  // namespace tolveramin::FileDubStages
