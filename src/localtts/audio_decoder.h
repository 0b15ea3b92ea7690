#pragma once

#include "core/result.h"

#include <QByteArray>

#include <vector>

namespace tolveramin {

// Mono float samples at their own rate.
struct PcmAudio {
    std::vector<float> samples;
    double rate = 0;
    [[nodiscard]] double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Whole encoded audio (MP3, WAV, Ogg, FLAC … whatever FFmpeg reads) decoded in memory and
// mixed down to mono; no temporary file. Fails with "Не удалось прочитать звук." on data it
// cannot read. Callable from any thread; blocks while it decodes.
namespace AudioDecoder {
[[nodiscard]] Result<PcmAudio> decode(const QByteArray& data);
}

}  // namespace tolveramin
