#pragma once

#include "platform/audio_output.h"

#include <QString>

#include <memory>

namespace tolveramin {

// The voice output on libpulse (PulseAudio, or PipeWire's pulse server): one float stereo
// playback stream at 48 kHz to the default sink, with a short target latency (40 ms) so a
// line starts soon after it is ready. The stream is corked while the player is idle, so the
// sink may suspend.
//
// A threaded mainloop of its own runs libpulse's callbacks; the write callback calls the
// render source there. The methods block briefly on that loop; call them from one thread.
class PulseAudioOutput final : public AudioOutput {
public:
    // `streamName` is what the desktop's volume control shows for the stream.
    explicit PulseAudioOutput(QString streamName = QStringLiteral("TOLVERAMIN"));
    ~PulseAudioOutput() override;

    Result<void> open(AudioRenderSource& source) override;
    void setPlaying(bool playing) override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tolveramin
