/*
 * Converts mono blocks at the source's rate into interleaved stereo at kOutputRate. begin() has to
 * succeed first; it prepares the stages and clears what the previous line left in them. process()
 * then sends each block through resampling, time-stretch and the per-sample effects, and finish()
 * pushes out what the first two stages still hold. The intermediate buffers are members reused
 * from call to call, so one chain serves one line at a time.
 */
#include "localtts/voice_fx_chain.h"

#include <SoundTouch.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QString>

#include <cmath>

namespace tolveramin {

struct VoiceFxChain::Resampler {
    SwrContext* swr = nullptr;
    ~Resampler() { swr_free(&swr); }
};

struct VoiceFxChain::Stretch {
    soundtouch::SoundTouch touch;
};

VoiceFxChain::VoiceFxChain() : m_resampler(std::make_unique<Resampler>()), m_stretch(std::make_unique<Stretch>())
{
    m_dynamics.configure({}, kOutputRate);
}

// Defined here, where Resampler and Stretch are complete types, as their deletion requires.
VoiceFxChain::~VoiceFxChain() = default;

bool VoiceFxChain::allFinite(std::span<const float> samples)
{
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

Result<void> VoiceFxChain::begin(const FxChainSettings& settings, double sourceRate)
{
    if (!std::isfinite(sourceRate) || sourceRate < 8000 || sourceRate > 192000)
        return Failure{FailureKind::InvalidInput, QStringLiteral("Не удалось прочитать звук."),
                       QStringLiteral("voice fx: sample rate %1 out of 8-192 kHz").arg(sourceRate)};
    m_settings = settings;
    m_sourceRate = sourceRate;

    // Dropped for each line, because a null context means "no conversion needed" to resample() and
    // finish(). A source rate that rounds to kOutputRate leaves it null.
    swr_free(&m_resampler->swr);
    if (std::lround(sourceRate) != kOutputRate) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_resampler->swr, &mono, AV_SAMPLE_FMT_FLT, kOutputRate, &mono,
                                AV_SAMPLE_FMT_FLT, int(std::lround(sourceRate)), 0, nullptr) < 0
            || swr_init(m_resampler->swr) < 0) {
            // A context that was allocated but not initialised must not stay, since resample()
            // would use it.
            swr_free(&m_resampler->swr);
            return Failure{FailureKind::Unsupported, QStringLiteral("Не удалось прочитать звук."),
                           QStringLiteral("voice fx: no resampler for %1 Hz").arg(sourceRate)};
        }
    }

    soundtouch::SoundTouch& touch = m_stretch->touch;
    touch.clear();
    touch.setSampleRate(kOutputRate);
    touch.setChannels(1);
    touch.setPitch(1.0);
    touch.setRate(1.0);
    // Sequence lengths for speech: short enough that syllables keep their shape.
    touch.setSetting(SETTING_SEQUENCE_MS, 40);
    touch.setSetting(SETTING_SEEKWINDOW_MS, 15);
    touch.setSetting(SETTING_OVERLAP_MS, 8);
    // The tempo is held between 0.25 and 8, so a rate of 10 plays at 8. Pitch and rate stay at 1,
    // which keeps the voice's pitch.
    touch.setTempo(settings.stretch ? std::clamp(double(settings.stretchRate), 0.25, 8.0) : 1.0);

    for (std::size_t i = 0; i < m_bands.size(); ++i) m_bands[i].configure(settings.bands[i], kOutputRate);
    setGlobalGain(settings.globalGain);
    m_crunch.setMix(settings.distortionMix);
    m_dynamics.reset();
    if (m_reverb.room() != settings.room) m_reverb.load(settings.room);
    else m_reverb.reset();
    m_pan = dsp::PanGains::of(settings.pan);
    return {};
}

void VoiceFxChain::setGlobalGain(float db)
{
    // A non-finite gain counts as 0 dB; a NaN factor would otherwise spoil every following sample.
    // The gain may be changed between blocks and applies from the next one.
    m_globalGainDb = std::isfinite(db) ? db : 0.0f;
    m_globalGain = dsp::dbToGain(m_globalGainDb);
}

void VoiceFxChain::resample(std::span<const float> in, std::vector<float>& out)
{
    if (!m_resampler->swr) {
        out.assign(in.begin(), in.end());
        return;
    }
    // An upper bound that includes samples held back inside the resampler. swr_convert() returns
    // the real number, and the buffer is then cut to it; a negative error code leaves it empty.
    const int capacity = swr_get_out_samples(m_resampler->swr, int(in.size()));
    out.resize(std::size_t(std::max(capacity, 0)));
    const auto* source = reinterpret_cast<const uint8_t*>(in.data());
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    // A null source tells the resampler to give out its remaining samples.
    const int made = swr_convert(m_resampler->swr, &target, int(out.size()), in.empty() ? nullptr : &source,
                                 int(in.size()));
    out.resize(std::size_t(std::max(made, 0)));
}

void VoiceFxChain::stretch(std::span<const float> in, std::vector<float>& out, bool last)
{
    if (!m_settings.stretch) {
        out.assign(in.begin(), in.end());
        return;
    }
    soundtouch::SoundTouch& touch = m_stretch->touch;
    if (!in.empty()) touch.putSamples(in.data(), uint(in.size()));
    // The stretcher works in overlapping sequences and holds back an incomplete one; flush()
    // forces it out at the end of the line.
    if (last) touch.flush();
    out.clear();
    float buffer[1024];
    while (const uint got = touch.receiveSamples(buffer, 1024)) out.insert(out.end(), buffer, buffer + got);
}

void VoiceFxChain::effects(std::span<const float> mono, std::vector<float>& out)
{
    const std::size_t start = out.size();
    out.resize(start + mono.size() * 2);
    // Taken after resize(), which may move the storage. The frames are appended behind what `out`
    // already holds: 480 mono samples add 960 floats.
    float* frame = out.data() + start;
    const bool distort = m_settings.distortion, compress = m_settings.dynamics, room = m_settings.reverb;
    const float roomMix = m_settings.reverbMix / 100.0f;
    for (float x : mono) {
        for (dsp::Biquad& band : m_bands)
            if (band.isOn()) x = band.process(x);
        // Applied before distortion and compression, so a change of gain also changes the level
        // that reaches both.
        x *= m_globalGain;
        if (distort) x = m_crunch.process(x);
        if (compress) x = m_dynamics.process(x);
        float left = x * m_pan.left, right = x * m_pan.right;
        // Runs after panning, as it needs both channels.
        if (room) m_reverb.process(left, right, roomMix);
        frame[0] = left;
        frame[1] = right;
        frame += 2;
    }
}

void VoiceFxChain::process(std::span<const float> mono, std::vector<float>& out)
{
    // An empty block would reach swr_convert() as a flush and end the resampler's stream in the
    // middle of the line.
    if (mono.empty()) return;
    resample(mono, m_resampled);
    stretch(m_resampled, m_stretched, false);
    effects(m_stretched, out);
}

void VoiceFxChain::finish(std::vector<float>& out)
{
    // Without a resampler, m_resampled still holds the last block, which would otherwise be played
    // twice.
    m_resampled.clear();
    if (m_resampler->swr) resample({}, m_resampled);
    stretch(m_resampled, m_stretched, true);
    effects(m_stretched, out);
}

}  // namespace tolveramin
