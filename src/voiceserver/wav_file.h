#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolveramin::voiced {

struct Audio {
    std::vector<float> samples;   // mono, -1..1
    int rate = 0;
    std::size_t nonFinite = 0;    // float samples that were NaN or infinite (read as silence)
};

namespace WavFile {

// A 16-bit mono PCM WAV.
[[nodiscard]] std::string encode(const std::vector<float>& samples, int rate);

// Reads 16-bit or 32-bit float PCM, mixing channels down to mono. Nothing for anything else
// or a broken file (a chunk that runs past the end, no "fmt " or "data").
[[nodiscard]] std::optional<Audio> decode(const std::string& bytes);

// Writes atomically: a temporary file in the same folder, every byte written and synced to
// the disk, then renamed over `path`. False (and the old file as it was) on any failure.
bool writeAtomically(const std::string& path, const std::string& bytes);
[[nodiscard]] std::optional<std::string> readAll(const std::string& path);

}  // namespace WavFile
}  // namespace tolveramin::voiced
