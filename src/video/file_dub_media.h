#pragma once

#include "core/result.h"
#include "video/file_dub_stages.h"

#include <QString>

#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace tolveramin {

// The file dubber's work on media files, with FFmpeg: the mixed dub track and the new movie.
// Blocking; callable from any thread (one call per file at a time).
namespace FileDubMedia {

// Reads the movie's sound again as 48 kHz stereo in blocks, mixes the clips over it
// (FileDubStages::Mixer) and writes an AAC file (48 kHz stereo, 192 kbit/s, MPEG-4) to `to`;
// exactly as long as the movie's sound. `cancel` is looked at between blocks.
[[nodiscard]] Result<void> mix(const QString& input, const std::vector<FileDubStages::Clip>& clips, float duck,
                               const QString& to, const std::atomic_bool* cancel = nullptr,
                               FileDubStages::ClipLoader loader = {});

// The rendered clips of one run in a temporary file ("tolveramin-filedub-XXXXXXXX.clips", removed
// with the spool), so that a long movie's dub is not held in memory. Appended on one thread,
// then read on one thread.
class ClipSpool {
public:
    ClipSpool();
    ~ClipSpool();
    ClipSpool(const ClipSpool&) = delete;
    ClipSpool& operator=(const ClipSpool&) = delete;
    // Moves the clip's samples into the file; false (samples kept) when they cannot be written.
    bool store(FileDubStages::Clip& clip);
    [[nodiscard]] std::vector<float> load(const FileDubStages::Clip& clip);

private:
    QString m_path;
    std::FILE* m_file = nullptr;
    std::int64_t m_size = 0;
};

// Why `output` may not be written for `input` (Russian), or empty: the same file as the input,
// or a name ending in ".srt".
[[nodiscard]] QString refusal(const QString& input, const QString& output);

// The new movie: every video track of `video` copied packet for packet with its rotation, the
// first audio track of `audio` added (cut to the picture's length); the movie's own sound,
// subtitle and data tracks left out. QuickTime for a ".mov" output (any case), else MPEG-4.
// Written to a temporary file beside `output`, which then takes its place; an earlier file
// there goes through `trash` first, only after the new one is complete. The temporary file is
// removed on every failure.
[[nodiscard]] Result<void> exportMovie(const QString& video, const QString& audio, const QString& output,
                                       const std::function<Result<void>(const QString&)>& trash);

}  // namespace FileDubMedia

}  // namespace tolveramin
