#pragma once

#include "platform/voice_input.h"

namespace tolveramin {

// The microphone through a libpulse record stream from the default source, on a PulseContext
// of its own for each recording (made when the recording starts, gone when it ends).
class PulseVoiceInput final : public VoiceInput {
public:
    [[nodiscard]] Result<std::unique_ptr<VoiceRecording>> record(int sampleRate, std::size_t maxFrames) override;
};

}  // namespace tolveramin
