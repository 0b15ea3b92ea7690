// Goals: grabbing a 1920 × 300 subtitle zone and fingerprinting it under 2 ms a frame
// together; streaming an unchanged zone at 10 frames a second under 3 % of one core.
// The X benchmarks need an X server (run under scripts/test-env); without one they say so.
#include "platform/linux/xcb_capture_backend.h"
#include "platform/linux/xcb_capture_connection.h"
#include "reader/subtitle_stream.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>
#include <thread>

namespace {

using namespace tolveramin;

const QRect kZone(0, 780, 1920, 300);

// A zone with two lines of white "letters" (strokes of glyph size) on a dark picture; no
// font is drawn, since benchmarks run without a Qt application.
QImage subtitleZone()
{
    QImage image(1920, 300, QImage::Format_RGB32);
    image.fill(qRgb(30, 28, 35));
    QPainter painter(&image);
    for (int line = 0; line < 2; ++line) {
        const int top = 70 + line * 90;
        for (int x = 360; x < 1560; x += 26) {
            if ((x / 26) % 7 == 0) continue;  // the gaps between words
            painter.fillRect(x, top + (x % 3) * 4, 6, 40 - (x % 3) * 4, Qt::white);
            painter.fillRect(x, top + 18, 18, 5, Qt::white);
        }
    }
    return image;
}

std::unique_ptr<XcbCaptureConnection> connectOrSkip(benchmark::State& state)
{
    auto opened = XcbCaptureConnection::open({});
    if (!opened) {
        state.SkipWithError("no X server: run under scripts/test-env");
        return nullptr;
    }
    return std::move(opened.value());
}

void BM_FingerprintZone1920x300(benchmark::State& state)
{
    const QImage zone = subtitleZone();
    for (auto _ : state) benchmark::DoNotOptimize(SubtitleStream::signature(zone));
}
BENCHMARK(BM_FingerprintZone1920x300)->Unit(benchmark::kMicrosecond);

// Grabs the zone again and again, handing each frame to `use`.
template <typename Use>
void grabLoop(benchmark::State& state, Use use)
{
    auto x = connectOrSkip(state);
    if (!x) return;
    FrameStatus status;
    for (auto _ : state) {
        Result<QImage> frame = x->grab(std::nullopt, kZone, status);
        if (!frame) {
            state.SkipWithError("grab failed");
            break;
        }
        use(frame.value());
    }
    state.counters["shm"] = x->hasShm() ? 1 : 0;
}

void BM_GrabZone1920x300(benchmark::State& state)
{
    grabLoop(state, [](const QImage& frame) { benchmark::DoNotOptimize(frame); });
}
BENCHMARK(BM_GrabZone1920x300)->Unit(benchmark::kMicrosecond);

void BM_GrabAndFingerprintZone1920x300(benchmark::State& state)
{
    grabLoop(state, [](const QImage& frame) { benchmark::DoNotOptimize(SubtitleStream::signature(frame)); });
}
BENCHMARK(BM_GrabAndFingerprintZone1920x300)->Unit(benchmark::kMicrosecond);

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The whole stream of an unchanged zone for 3 s: the share of one core the process used.
void BM_IdleZoneStreaming(benchmark::State& state)
{
    if (!XcbCaptureConnection::open({})) {
        state.SkipWithError("no X server: run under scripts/test-env");
        return;
    }
    XcbCaptureBackend backend;
    SubtitleStream stream(backend, Clock::system());
    const CaptureTarget screen{std::nullopt, 0, {}, QSize(1920, 1080), 1.0};
    const QRectF zone(0, 0, 1, 300.0 / 1080.0);
    double share = 0;
    int frames = 0;
    for (auto _ : state) {
        if (!stream.start(screen, zone)) {
            state.SkipWithError("stream did not start");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the start-up
        const double cpu0 = processSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        stream.takeFrameCount();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        share = (processSeconds() - cpu0)
                / std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        frames = stream.takeFrameCount();
        stream.stop();
    }
    state.counters["cpu_percent_of_core"] = share * 100;
    state.counters["new_frames"] = frames;
}
BENCHMARK(BM_IdleZoneStreaming)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
