#pragma once

#include "platform/audio_router.h"

#include <QString>

#include <memory>

namespace tolveramin {

// AudioRouter on libpulse, for PulseAudio and for PipeWire's pulse server.
//
// An application's streams are the sink inputs opened by the window's process tree (found
// through /proc), by its Flatpak id, or by its program name when their pid cannot be trusted.
// A volume handle sets those sink inputs' volumes. A route loads our own null sink, moves the
// streams onto it, reads its monitor, runs the processor and plays the result to the output
// the streams played to. A tap records one stream through the server's per-stream monitor.
//
// Every change is first written to the routing state file (by default "audio-routing.json"
// in the data folder), so `undoLeftoverRouting()` can give it back after a crash. Handles
// may outlive the router. Main thread; waits for the server are bounded (PulseContext).
class PulseAudioRouter final : public AudioRouter {
public:
    struct Options {
        QString clientName = QStringLiteral("TOLVERAMIN");
        QString stateFile;                                    // empty: the data folder's file
        QString duckSinkName = QStringLiteral("tolveramin_duck");
        QString procRoot = QStringLiteral("/proc");
    };

    PulseAudioRouter();
    explicit PulseAudioRouter(Options options);
    ~PulseAudioRouter() override;

    Result<QList<AudioStreamInfo>> applicationStreams(const AudioApplication& app) override;
    Result<std::unique_ptr<AudioVolume>> controlVolume(const AudioApplication& app) override;
    Result<std::unique_ptr<AudioRoute>> routeThrough(const AudioApplication& app, AudioProcessor& processor) override;
    Result<std::unique_ptr<AudioTap>> tapApplication(const AudioApplication& app, AudioTapSink& sink) override;
    void undoLeftoverRouting() override;

    [[nodiscard]] QString stateFile() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace tolveramin
