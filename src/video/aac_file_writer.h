#pragma once

#include "core/result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tolveramin {

// An AAC stereo track in an MPEG-4 file, fed interleaved float frames in any amounts. open(),
// then write() as often as needed, then finish(); a writer dropped before finish() leaves an
// unfinished file. One thread at a time.
//
// Opened with several lanes, the track is cut into pieces of kPieceFrames that are encoded side
// by side on threads of their own, each by an encoder of its own fed kMarginFrames of the sound
// before and after its piece, so that its windows and look-ahead at both ends see what one
// encoder going through the whole track would see; only the packets of the piece itself are
// kept, and they are written in order. At most `lanes` pieces are held at once.
class AacFileWriter {
public:
    AacFileWriter();
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // Fails with "Не удалось записать звук дубляжа." when the file or the encoder cannot be made.
    static constexpr std::int64_t kPieceFrames = 1024 * 469;  // 10 s at 48 kHz
    static constexpr std::int64_t kMarginFrames = 1024 * 72;

    [[nodiscard]] Result<void> open(const QString& path, int sampleRate, int bitRate, int lanes = 1);
    [[nodiscard]] Result<void> write(const float* interleaved, std::size_t frames);
    [[nodiscard]] Result<void> write(const std::vector<float>& interleaved) { return write(interleaved.data(), interleaved.size() / 2); }
    [[nodiscard]] Result<void> finish();
    [[nodiscard]] int sampleRate() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace tolveramin
