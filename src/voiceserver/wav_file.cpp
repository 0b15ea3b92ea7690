/*
 * Converts between float samples and the bytes of a WAV file held in a string, and moves such
 * strings to and from the disk. The two halves don't call each other: encode and decode work
 * purely in memory, while writeAtomically and readAll treat the bytes as opaque, so a caller joins
 * them. Numbers go through the put and get helpers, which build little-endian values byte by byte
 * whatever the host's byte order. No state is kept between calls.
 */
#include "voiceserver/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

namespace tolveramin::voiced::WavFile {

namespace {
void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Doesn't check bounds, so the caller must know that four bytes exist at `at`. The unsigned cast
// keeps bytes of 0x80 and above from sign-extending over the higher ones: 80 BB 00 00 reads as
// 48000.
std::uint32_t get32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
std::uint16_t get16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at])
                                      | (static_cast<unsigned char>(s[at + 1]) << 8));
}
}  // namespace

std::string encode(const std::vector<float>& samples, int rate)
{
    std::string out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own eight-byte header, hence 36 rather than 44: 16000 samples
    // give 32000 data bytes and 32036 here.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        // Clamping comes before the conversion so that a loud sample saturates instead of wrapping
        // to the opposite sign; 1.5 becomes 32767.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

std::optional<Audio> decode(const std::string& b)
{
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = get32(b, at + 4);
        const std::size_t body = at + 8;
        // Subtracting can't wrap, because the loop condition guarantees body <= b.size(); adding
        // the untrusted size to body could, where size_t is 32 bits.
        if (size > b.size() - body) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            format = get16(b, body);
            channels = get16(b, body + 2);
            rate = get32(b, body + 4);
            bits = get16(b, body + 14);
            // An extensible header keeps the real format code in the first two bytes of its
            // sub-format field, at offset 24, so 26 bytes must be present.
            if (format == 0xFFFE && size >= 26) format = get16(b, body + 24);  // extensible
        } else if (id == "data") {
            // Channels are still 0 if no usable "fmt " chunk came before the data, so this also
            // enforces the order and keeps width from being zero in the division below.
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return std::nullopt;
            const bool pcm16 = format == 1 && bits == 16;
            const bool float32 = format == 3 && bits == 32;
            if (!pcm16 && !float32) return std::nullopt;
            const std::size_t width = static_cast<std::size_t>(bits / 8) * channels;
            Audio audio;
            audio.rate = static_cast<int>(rate);
            audio.samples.reserve(size / width);
            // Steps by whole frames and drops an incomplete last one: 10 bytes of 16-bit stereo, 4
            // bytes a frame, give 2 samples.
            for (std::size_t p = body; p + width <= body + size; p += width) {
                float mix = 0;
                for (int c = 0; c < channels; ++c) {
                    const std::size_t q = p + static_cast<std::size_t>(c) * (bits / 8);
                    if (pcm16) {
                        mix += static_cast<std::int16_t>(get16(b, q)) / 32768.0f;
                    } else {
                        const std::uint32_t raw = get32(b, q);
                        float v;
                        std::memcpy(&v, &raw, 4);
                        // Full scale is ±1; louder values are clipped, as playback would, so
                        // that no sum of channels can overflow into a non-number.
                        if (std::isfinite(v))
                            mix += std::clamp(v, -1.0f, 1.0f);
                        else
                            ++audio.nonFinite;
                    }
                }
                // Divides by every channel, including those skipped as non-finite: stereo 0.5 and
                // NaN give 0.25.
                audio.samples.push_back(mix / channels);
            }
            return audio;
        }
        // Chunks are padded to an even length that their size doesn't count, so a 5-byte chunk
        // moves on by 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

bool writeAtomically(const std::string& path, const std::string& bytes)
{
    // Staying in the target's folder keeps the rename within one file system, and the process id
    // keeps separate processes off each other's temporary file.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Every byte written and on the disk before the rename: a full disk often fails only at
    // the flush, and a rename over the old file with its data still in memory can leave an
    // empty file after a crash.
    bool whole = true;
    for (std::size_t done = 0; whole && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, so the loop resumes at `done`; a result of zero
        // counts as failure, or the loop might never end.
        whole = n > 0;
        if (whole) done += std::size_t(n);
    }
    whole = whole && ::fsync(fd) == 0;
    // close stands first so that the short-circuit can't skip it and leak the descriptor after an
    // earlier failure.
    whole = ::close(fd) == 0 && whole;
    if (!whole || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readAll(const std::string& path)
{
    // An empty file yields an empty string, not nullopt, which is kept for a file that can't be
    // opened.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace tolveramin::voiced::WavFile
