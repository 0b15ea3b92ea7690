#pragma once

#include "platform/output_volume.h"

#include <QString>

namespace tolveramin {

// The default sink's volume (the average of its channels) and mute switch, asked of the
// sound server over a connection made for each reading, so that a restarted server is
// simply found again. Logs why a reading failed.
class PulseOutputVolume final : public OutputVolume {
public:
    // `sink` names the sink to read; the default output unless a test names its own.
    explicit PulseOutputVolume(QString sink = QStringLiteral("@DEFAULT_SINK@")) : m_sink(std::move(sink)) {}
    [[nodiscard]] std::optional<OutputVolumeReading> read() override;

private:
    QString m_sink;
};

}  // namespace tolveramin
