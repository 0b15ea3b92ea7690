#pragma once

// 16-bit PCM WAV files for tests: tones and recordings played by paplay or decoded by the
// program as a cloud service's answer.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolveramin::testing {

// The WAV bytes of `samples` (interleaved when `channels` > 1, each from −1 to 1, clamped).
inline QByteArray pcm16Wav(const std::vector<double>& samples, int channels, int rate)
{
    QByteArray data(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(data.data());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = qToLittleEndian(qint16(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767)));
    QByteArray wav;
    auto u32 = [&](quint32 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    u32(36 + quint32(data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(quint16(channels));
    u32(quint32(rate));
    u32(quint32(rate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    return wav + data;
}

inline bool writePcm16Wav(const QString& path, const std::vector<double>& samples, int channels, int rate)
{
    const QByteArray wav = pcm16Wav(samples, channels, rate);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

}  // namespace tolveramin::testing
