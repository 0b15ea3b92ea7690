#pragma once

#include "core/result.h"

#include <QString>

#include <memory>
#include <vector>

namespace tolveramin {

// An AAC stereo track in an MPEG-4 file, fed interleaved float frames in any amounts. open(),
// then write() as often as needed, then finish(); a writer dropped before finish() leaves an
// unfinished file. One thread at a time.
class AacFileWriter {
public:
    AacFileWriter();
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // Fails with "Не удалось записать звук дубляжа." when the file or the encoder cannot be made.
    [[nodiscard]] Result<void> open(const QString& path, int sampleRate, int bitRate);
    [[nodiscard]] Result<void> write(const float* interleaved, std::size_t frames);
    [[nodiscard]] Result<void> write(const std::vector<float>& interleaved) { return write(interleaved.data(), interleaved.size() / 2); }
    [[nodiscard]] Result<void> finish();
    [[nodiscard]] int sampleRate() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace tolveramin
