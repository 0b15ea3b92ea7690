#pragma once

#include <QString>

#include <optional>

namespace tolveramin {

// The median pitch of a sound file's first channel (WAV and the other formats libsndfile
// reads), for measuring voice samples. Frames of 40 ms that do not overlap, autocorrelation
// over lags rate/400 … rate/70, frames under RMS 0.02 or without a clear period skipped; a
// frame that ends exactly at the file's end is not measured. The file is read in blocks, so
// its length is not limited by memory. Any thread; blocks on the file.
namespace WavPitch {

// None for a missing or unreadable file, a read error, a file too short for one frame, or
// fewer than 5 voiced frames.
[[nodiscard]] std::optional<double> median(const QString& path);

}  // namespace WavPitch
}  // namespace tolveramin
