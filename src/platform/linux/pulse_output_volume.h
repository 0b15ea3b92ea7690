#pragma once

#include "platform/output_volume.h"

#include <QString>

namespace tolveramin {

// The default sink's volume (the average of its channels) and mute switch, asked of the
// sound server over a connection made for each reading, so that a restarted server is
// simply found again. Logs why a reading failed.
class PulseOutputVolume final : public OutputVolume {
public:
    [[nodiscard]] std::optional<OutputVolumeReading> read() override;
};

}  // namespace tolveramin
