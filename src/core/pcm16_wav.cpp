#include "core/pcm16_wav.h"

#include <QtEndian>

#include <cstdint>
#include <limits>

namespace tolveramin {

QByteArray pcm16Wav(const QByteArray& samples, qint64 sampleRate)
{
    constexpr qint64 kLargestData = qint64(std::numeric_limits<std::uint32_t>::max()) - 36;
    if (sampleRate < 1 || sampleRate > std::numeric_limits<std::int32_t>::max() || samples.size() > kLargestData)
        return {};
    QByteArray wav;
    wav.reserve(44 + samples.size());
    auto u32 = [&](std::uint32_t v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 4);
    };
    auto u16 = [&](std::uint16_t v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 2);
    };
    const auto n = std::uint32_t(samples.size());
    wav.append("RIFF");
    u32(n + 36);
    wav.append("WAVEfmt ");
    u32(16);  // size of the format chunk
    u16(1);   // integer PCM
    u16(1);   // mono
    u32(std::uint32_t(sampleRate));
    u32(std::uint32_t(sampleRate) * 2);  // bytes per second
    u16(2);                              // bytes per sample frame
    u16(16);                             // bits per sample
    wav.append("data");
    u32(n);
    wav.append(samples);
    return wav;
}

}  // namespace tolveramin
