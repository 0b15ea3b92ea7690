#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "platform/capture_backend.h"
#include "reader/generation_sink.h"

#include <QImage>
#include <QRectF>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace tolveramin {

// Bright-pixel counts of a zone in 12 rows × 48 columns, row by row, row 0 at the top.
using Fingerprint = std::array<quint16, 576>;

// Captures only the subtitle zone of the chosen window or display and keeps the latest
// complete frame in a one-frame slot. The scan loop takes frames at its own pace and never
// waits for one; it compares fingerprints to skip recognition of an unchanged zone.
//
// start/update/stop/nextFrame/health are called from the main thread; frames arrive on the
// stream's own thread ("tolveramin.subtitle-stream"). One lock guards the fields; it is never
// held while the backend is called.
class SubtitleStream {
public:
    static constexpr const char* kThreadName = "tolveramin.subtitle-stream";
    static constexpr int kRows = 12;
    static constexpr int kColumns = 48;
    static constexpr double kMinimumFrameInterval = 0.1;  // at most 10 frames a second
    // A zone whose fingerprint moved less than this is unchanged.
    static constexpr double kUnchangedDistance = 0.02;

    struct Health {
        double sinceStart = 0;               // seconds since the last successful start
        std::optional<double> sinceFrame;    // seconds since the last sign of life; none before one
    };

    SubtitleStream(CaptureBackend& backend, Clock& clock);
    ~SubtitleStream();
    SubtitleStream(const SubtitleStream&) = delete;
    SubtitleStream& operator=(const SubtitleStream&) = delete;

    // Stops any running capture and starts one of `target` restricted to `roi`: a rectangle of
    // the content in fractions of its size, origin at the lower-left corner, y growing upward.
    // On failure the stream stays idle with an empty slot.
    Result<void> start(const CaptureTarget& target, const QRectF& roi);
    // Re-aims the running capture without restarting it; does nothing while idle. A failed
    // update keeps the old region.
    Result<void> update(const QRectF& roi);
    // Ends the capture and empties the slot.
    void stop();

    // The slot's frame: once as new, once more as a repeat, then none until a newer one comes.
    [[nodiscard]] std::optional<QImage> nextFrame();
    [[nodiscard]] Health health() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] QRectF roi() const;
    // Frames put into the slot since the last call (the speed log reads and resets it).
    int takeFrameCount();

    [[nodiscard]] static Fingerprint signature(const QImage& frame);
    // Σ|aᵢ − bᵢ| / Σ max(aᵢ, bᵢ): 0 for equal fingerprints, 1 when no cell is lit in both.
    [[nodiscard]] static double distance(std::span<const quint16> a, std::span<const quint16> b);
    // What the backend is asked for: the zone at the content's own pixel density, at least
    // 2 × 2 pixels, at most 10 frames a second.
    [[nodiscard]] static StreamSettings config(const CaptureTarget& target, const QRectF& roi);

private:
    using Output = GenerationSink<SubtitleStream>;
    friend Output;
    void frameArrived(quint64 generation, FrameStatus status, const QImage& image);
    void streamStopped(quint64 generation, const Failure& why);

    CaptureBackend& m_backend;
    Clock& m_clock;

    mutable std::mutex m_lock;
    // Touched only on the main thread, but swapped under the lock.
    std::unique_ptr<CaptureStream> m_stream;
    std::unique_ptr<Output> m_output;
    quint64 m_generation = 0;  // of the current stream; reports of older ones are only logged
    CaptureTarget m_target;
    std::optional<QImage> m_latest;
    quint64 m_latestID = 0;
    quint64 m_takenID = 0;
    int m_repeats = 0;
    bool m_running = false;
    int m_frameCount = 0;
    SteadyTime m_startedAt = kDistantPast;
    std::optional<SteadyTime> m_lastCallback;
    QRectF m_roi;
};

}  // namespace tolveramin
