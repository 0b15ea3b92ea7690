// The cost of listening to the game's sound: pitch frames (decimation + YIN) and the
// speech/music classifier, per second of audio. The goal is under 1 % of one core for the
// pitch tracking, that is under 10 ms of CPU per second of sound; the counter
// "per_audio_second" gives the time spent on one second of sound.
#include "core/clock.h"
#include "speakers/pitch_frames.h"
#include "speakers/sound_classifier.h"
#include "speakers/voice_pitch_monitor.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace tolveramin;

// A voice-like sound: a 150 Hz tone with six harmonics, its level rising and falling four
// times a second like syllables, with short pauses.
std::vector<float> voiceLike(double seconds, double rate)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double syllable = std::max(0.0, std::sin(2 * std::numbers::pi * 4 * t));
        double s = 0;
        for (int h = 1; h <= 6; ++h) s += std::sin(2 * std::numbers::pi * 150 * h * t) / h;
        out[i] = static_cast<float>(0.1 * syllable * s);
    }
    return out;
}

void setCoreShare(benchmark::State& state)
{
    // Each iteration handles one second of sound, so the time per iteration is the time per
    // second of sound: 10 ms is 1 % of one core.
    state.counters["per_audio_second"] = benchmark::Counter(double(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The pitch worker is a Qt thread with an event loop, which needs the application object.
void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void BM_PitchFramesOneSecondAt48k(benchmark::State& state)
{
    const auto sound = voiceLike(1.0, 48000);
    PitchFrames frames;
    std::size_t readings = 0;
    for (auto _ : state) {
        // Blocks of 10 ms, as a capture tap delivers them.
        for (std::size_t i = 0; i < sound.size(); i += 480)
            readings += frames.append(std::span<const float>(sound.data() + i, 480), 48000).size();
        benchmark::DoNotOptimize(readings);
    }
    setCoreShare(state);
    state.counters["readings_per_s"] = double(readings) / double(state.iterations());
}
BENCHMARK(BM_PitchFramesOneSecondAt48k)->Unit(benchmark::kMillisecond);

void BM_SoundClassifierOneSecond(benchmark::State& state)
{
    const auto sound = voiceLike(1.0, 16000);
    SoundClassifier classifier;
    std::size_t results = 0;
    for (auto _ : state) {
        results += classifier.feed(sound).size();
        benchmark::DoNotOptimize(results);
    }
    setCoreShare(state);
}
BENCHMARK(BM_SoundClassifierOneSecond)->Unit(benchmark::kMillisecond);

// The whole path of the tap: posted to the pitch worker, analysed, classified, recorded.
void BM_PitchMonitorIngestOneSecondAt48k(benchmark::State& state)
{
    ensureApplication();
    const auto sound = voiceLike(1.0, 48000);
    VoicePitchMonitor monitor(Clock::system());
    for (auto _ : state) {
        for (std::size_t i = 0; i < sound.size(); i += 480)
            monitor.ingest(std::vector<float>(sound.begin() + i, sound.begin() + i + 480), 48000);
        monitor.waitIdle();
    }
    setCoreShare(state);
    benchmark::DoNotOptimize(monitor.estimate(2.5));
}
BENCHMARK(BM_PitchMonitorIngestOneSecondAt48k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
