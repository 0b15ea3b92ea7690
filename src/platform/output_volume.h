#pragma once

#include <optional>

namespace tolveramin {

// The loudness of the user's default output as the desktop's mixer shows it.
struct OutputVolumeReading {
    int percent = 0;  // 0…100, more when the mixer is turned above 100 %
    bool muted = false;

    bool operator==(const OutputVolumeReading&) const = default;
};

// Reads the volume and mute switch of the default output. The PulseAudio implementation is
// PulseOutputVolume (it also serves PipeWire's pulse server).
class OutputVolume {
public:
    virtual ~OutputVolume() = default;
    // Main thread; waits at most a few seconds for the sound server. None when there is no
    // server, no default output or no answer: nothing is known of the volume then.
    [[nodiscard]] virtual std::optional<OutputVolumeReading> read() = 0;
};

}  // namespace tolveramin
