#pragma once

#include "platform/audio_output.h"
#include "reader/dub_recording.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tolveramin {

// Records what the voice output plays during video mode into one AAC track (".m4a", 48 kHz
// stereo, 160 kbit/s) that lines up with the video: each rendered block goes to the place of
// its time since start(), the pauses between lines become silence, and clock jitter of up to
// 2400 frames (50 ms) never inserts any.
//
// The output's I/O thread only copies blocks into a ring of preallocated chunks (no lock, no
// allocation); a writer thread of the recorder encodes them. A block that finds the ring full
// is dropped and counted. start() and finish() are for the main thread.
class DubRecorder final : public DubRecording, public AudioRenderTap {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRate = 48000;
    static constexpr int kBitRate = 160000;
    static constexpr std::int64_t kJitterFrames = 2400;
    static constexpr std::int64_t kSilenceBlock = 48000;

    struct Options {
        QString folder;                          // where work files go; empty: the temporary folder
        std::function<Clock::time_point()> now;  // none: the steady clock
    };
    DubRecorder();
    explicit DubRecorder(Options options);
    ~DubRecorder() override;

    // Begins a new recording into a new work file ("tolveramin-dub-XXXXXXXX.m4a"); a recording
    // that runs is abandoned.
    void start();
    [[nodiscard]] bool isRecording() const override;
    // Pads the silence up to now and closes the file; nothing when not recording. A recording
    // that got no sound changes nothing of the last one.
    Finished finish() override;

    void rendered(const float* interleaved, std::size_t frames, Clock::time_point at) noexcept override;

    // The last finished recording and its length.
    [[nodiscard]] std::optional<QString> lastPath() const;
    [[nodiscard]] double lastSeconds() const;
    // Blocks lost to a full ring since start().
    [[nodiscard]] std::uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }

    struct Ring;
    struct Session;

private:
    [[nodiscard]] Clock::time_point now() const { return m_options.now ? m_options.now() : Clock::now(); }
    void stopWriter();

    Options m_options;
    std::unique_ptr<Ring> m_ring;
    std::unique_ptr<Session> m_session;  // the writer thread's, until it is joined
    std::thread m_writer;
    std::atomic_bool m_recording{false};
    std::atomic_bool m_stopWriter{false};
    std::atomic<std::uint64_t> m_dropped{0};
    mutable std::mutex m_lastLock;  // main thread and readers of the last recording only
    std::optional<QString> m_lastPath;
    double m_lastSeconds = 0;
};

}  // namespace tolveramin
