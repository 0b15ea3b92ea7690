#pragma once

#include "core/result.h"

#include <QString>

#include <memory>
#include <vector>

namespace tolveramin {

// The sound of a movie file as interleaved float samples at a chosen rate and channel count,
// every audio track decoded and summed into one stream, handed out in blocks so that a long
// movie is never held whole. A damaged packet loses its own samples only. One thread at a time.
class MovieAudioReader {
public:
    ~MovieAudioReader();
    MovieAudioReader(const MovieAudioReader&) = delete;
    MovieAudioReader& operator=(const MovieAudioReader&) = delete;

    // Fails with "В файле нет звука." for a movie without an audio track and with "Не удалось
    // прочитать видео." for a file it cannot open.
    [[nodiscard]] static Result<std::shared_ptr<MovieAudioReader>> open(const QString& path, int rate, int channels);

    // The next block of at most `frames` frames (frames × channels floats); empty at the end.
    // Fails with "Не удалось прочитать видео." on a read error.
    [[nodiscard]] Result<std::vector<float>> read(std::size_t frames);

    // The whole sound as one array: for short files and tests.
    [[nodiscard]] static Result<std::vector<float>> readAll(const QString& path, int rate, int channels);

    [[nodiscard]] int channels() const;
    // The container's length in seconds, 0 when it does not say.
    [[nodiscard]] double durationSeconds() const;

    struct State;

private:
    explicit MovieAudioReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace tolveramin
