#pragma once

#include "core/clock.h"
#include "platform/capture_backend.h"
#include "reader/generation_sink.h"
#include "reader/capture_probe.h"
#include "reader/motion_meter.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace tolveramin {

class SceneSense;

// The captured game window, live, for the stage of the main window: a stream of the window
// apart from the subtitle stream, at most 960 pixels wide and 15 frames a second (320 and 4 in
// light mode). Its frames feed the motion meter and the scene sensor, and one frame every 3 s
// becomes a still picture for the hub. A stream that gives no sign of life within 4 s of its
// start makes the preview test capture as such; when that finds capture broken, `stalled` is
// set.
//
// Main thread, except that frames arrive on the stream's own thread ("tolveramin.live-preview")
// and are handed to views through `latestFrame()` under a lock.
class LivePreview : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLive READ isLive NOTIFY isLiveChanged)
    Q_PROPERTY(bool stalled READ stalled WRITE setStalled NOTIFY stalledChanged)

public:
    static constexpr const char* kThreadName = "tolveramin.live-preview";
    static constexpr double kStallSeconds = 4.0;
    static constexpr double kSnapshotSeconds = 3.0;
    static constexpr int kWatchMilliseconds = 250;
    static constexpr int kLogEvery = 900;

    LivePreview(CaptureBackend& backend, Clock& clock, SceneSense& scene, QObject* parent = nullptr);
    ~LivePreview() override;

    // Shows `target`'s window, or switches the running stream's mode (light: smaller, slower).
    void start(const CaptureTarget& target, bool light);
    // Ends the stream and clears the picture. `stalled` stays as it is.
    void stop();

    [[nodiscard]] bool isLive() const { return m_isLive; }
    [[nodiscard]] bool stalled() const { return m_stalled; }
    void setStalled(bool stalled);
    [[nodiscard]] std::optional<quint32> windowID() const { return m_windowID; }
    [[nodiscard]] bool light() const { return m_light; }
    [[nodiscard]] MotionMeter& motion() { return m_motion; }

    // Receives a still picture every 3 s, on the main thread.
    std::function<void(const QImage&)> onSnapshot;

    // The picture to show now (null when there is none). Any thread.
    [[nodiscard]] QImage latestFrame() const;
    [[nodiscard]] int framesShown() const { return m_framesShown.load(); }
    [[nodiscard]] int rawCallbacks() const { return m_rawCallbacks.load(); }

    // The stall watch's look, run by its timer every 0.25 s; tests call it after moving the clock.
    void watchStall();

    [[nodiscard]] static StreamSettings config(const CaptureTarget& target, bool light);

signals:
    void isLiveChanged();
    void stalledChanged();
    // A new picture is ready (emitted on the stream's thread; connect queued).
    void frameReady();

private:
    using Output = GenerationSink<LivePreview>;
    friend Output;
    void frameArrived(quint64 generation, FrameStatus status, const QImage& image);
    void streamStopped(quint64 generation, const Failure& why);
    void setLive(bool live);
    void probeFinished(quint64 generation, CaptureHealth health);

    CaptureBackend& m_backend;
    Clock& m_clock;
    SceneSense& m_scene;
    MotionMeter m_motion;

    // Main thread.
    std::unique_ptr<CaptureStream> m_stream;
    std::unique_ptr<Output> m_output;
    std::optional<quint32> m_windowID;
    CaptureTarget m_target;
    bool m_isLive = false;
    bool m_stalled = false;
    bool m_starting = false;
    bool m_light = false;
    SteadyTime m_startedAt{};
    QTimer* m_watch = nullptr;
    std::unique_ptr<CaptureProbe> m_probe;

    // Shared with the stream's thread.
    std::atomic<quint64> m_generation{0};
    std::atomic<int> m_rawCallbacks{0};
    std::atomic<int> m_framesShown{0};
    mutable std::mutex m_lock;  // guards the two below
    QImage m_latest;
    SteadyTime m_lastSnapshot = kDistantPast;
};

}  // namespace tolveramin
