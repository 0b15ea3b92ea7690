#pragma once

#include <QByteArray>

namespace tolveramin {

// The one WAV writer of the program's client side: raw 16-bit signed little-endian mono
// samples behind the plain 44-byte header (RIFF, "fmt " of 16 bytes, integer PCM, one
// channel, 16 bits, "data"). The samples are neither inspected nor converted, so an odd
// count of bytes stays as it came.
//
// The header holds sizes and the byte rate in 32 bits: more than 2^32 − 37 sample bytes, or
// a sample rate outside 1 … 2^31 − 1, gives an empty result instead of a file that lies
// about itself. Callable from any thread.
[[nodiscard]] QByteArray pcm16Wav(const QByteArray& samples, qint64 sampleRate);

}  // namespace tolveramin
