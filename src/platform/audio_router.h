#pragma once

#include "core/result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

namespace tolveramin {

// Whose sound is meant: the process of the captured window and every process below it (a
// game's launcher often plays nothing itself), and the application id that a sandboxed
// application's streams carry.
struct AudioApplication {
    qint64 pid = 0;                   // the window's process (_NET_WM_PID); 0 when unknown
    std::optional<QString> flatpakId; // e.g. "com.valvesoftware.Steam"; none when not sandboxed
    QString binary;                   // the program's file name, for streams that name no pid

    bool operator==(const AudioApplication&) const = default;
};

// One playing stream of the sound server, as the server describes it.
struct AudioStreamInfo {
    quint32 index = 0;          // the server's id of the stream
    qint64 pid = 0;             // the process that opened it; 0 when it names none
    QString binary;             // application.process.binary
    QString appName;            // application.name
    QString appId;              // the sandbox's application id, empty when none
    QString sinkName;           // the output it plays to now

    bool operator==(const AudioStreamInfo&) const = default;
};

// Whether `stream` is the application's: it was opened by a process of `processTree` (the
// window's process and its descendants), or it carries the application's sandbox id, or it
// names the same program and its pid cannot be trusted (none given, or a sandbox's own pid).
[[nodiscard]] bool streamBelongsTo(const AudioStreamInfo& stream, const AudioApplication& app,
                                   const QSet<qint64>& processTree);

// The format of the sound a processor or a tap is given: interleaved 32-bit floats.
struct AudioFormat {
    double sampleRate = 48000;
    int channels = 2;
};

// Changes the game's sound on its way to the user. Runs on the sound server's thread, where
// it must neither lock nor allocate: a late return is a gap in the game's sound.
class AudioProcessor {
public:
    virtual ~AudioProcessor() = default;
    // Called once, on the thread that sets up the route, before the first block.
    virtual void prepare(const AudioFormat& format) = 0;
    // `in` and `out` hold `frames` interleaved frames; `out` has room for all of them.
    virtual void process(const float* in, float* out, std::size_t frames) noexcept = 0;
};

// Receives a copy of the game's sound. Runs on the sound server's thread: it must neither
// lock nor allocate (hand the samples over through a lock-free ring).
class AudioTapSink {
public:
    virtual ~AudioTapSink() = default;
    virtual void samplesArrived(std::span<const float> interleaved, const AudioFormat& format) noexcept = 0;
};

// The text of the failure when the record that gives a stream back after a crash could not
// be written: the stream is then left as it is.
[[nodiscard]] QString restoreNotSavedText();

// The volume of an application's streams, under our hand until the handle is destroyed;
// destroying it gives every stream its own volume back.
class AudioVolume {
public:
    virtual ~AudioVolume() = default;
    // `factor` (0…1) of each stream's own volume. Streams the application opens later get it
    // too. Main thread; waits for the server at most a short, bounded time.
    virtual Result<void> setFactor(double factor) = 0;
};

// The application's sound is taken through our processor on its way to the user. Destroying
// the handle sends the streams back to where they played and removes what the route added.
class AudioRoute {
public:
    virtual ~AudioRoute() = default;
    [[nodiscard]] virtual AudioFormat format() const = 0;
};

// A running copy of the application's sound; destroying it stops the copy and waits until no
// call to the sink can come any more.
class AudioTap {
public:
    virtual ~AudioTap() = default;
    [[nodiscard]] virtual AudioFormat format() const = 0;
};

// What the reader needs of the sound system, nothing more. The Linux implementation is
// PulseAudioRouter (PulseAudio, or PipeWire's pulse server).
//
// Calls are made from the main thread; each waits for the sound server at most a few
// seconds. A missing sound server fails with NoSoundServer. Whatever a route or a volume
// handle changes is written down first, so that a crashed run can be undone at the next
// start (`undoLeftoverRouting`).
class AudioRouter {
public:
    virtual ~AudioRouter() = default;

    // The application's playing streams now; empty when it plays nothing.
    virtual Result<QList<AudioStreamInfo>> applicationStreams(const AudioApplication& app) = 0;

    // Takes the volume of the application's streams in hand. Fails with NotFound when it has
    // none.
    virtual Result<std::unique_ptr<AudioVolume>> controlVolume(const AudioApplication& app) = 0;

    // Sends the application's sound through `processor` to the output it played to. The
    // processor must outlive the route. Fails with NotFound when it has no stream.
    virtual Result<std::unique_ptr<AudioRoute>> routeThrough(const AudioApplication& app,
                                                             AudioProcessor& processor) = 0;

    // Delivers a copy of the application's sound to `sink` until the tap is destroyed. The
    // sink must outlive the tap. Fails with NotFound when it has no stream.
    virtual Result<std::unique_ptr<AudioTap>> tapApplication(const AudioApplication& app, AudioTapSink& sink) = 0;

    // Called once at start: a crashed run may have left streams quiet or moved to our own
    // output. Gives them their volume and output back and removes that output.
    virtual void undoLeftoverRouting() = 0;
};

}  // namespace tolveramin
