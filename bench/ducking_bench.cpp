// CPU cost of ducking the game's sound on the audio thread: one second of 48 kHz stereo per
// iteration, in 10 ms blocks as the sound server hands them over. The counter
// "cpu_s_per_audio_s" is the share of one core the work needs (the goal is under 0.01).
#include "core/clock.h"
#include "reader/ducking_dsp.h"
#include "reader/game_audio_fanout.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace tolveramin;

constexpr int kRate = 48000;
constexpr std::size_t kBlockFrames = 480;

std::vector<float> gameSecond()
{
    std::vector<float> pcm(2 * kRate);
    for (int i = 0; i < kRate; ++i) {
        const double t = double(i) / kRate;
        const double centre = 0.3 * std::sin(2 * std::numbers::pi * 1100 * t);
        const double side = 0.3 * std::sin(2 * std::numbers::pi * 150 * t);
        pcm[2 * i] = float(centre + side);
        pcm[2 * i + 1] = float(centre - side);
    }
    return pcm;
}

void renderSecond(DuckingDsp& dsp, DuckingControls& controls, const std::vector<float>& in, std::vector<float>& out,
                  GameAudioFanOut* fanOut)
{
    for (std::size_t frame = 0; frame < std::size_t(kRate); frame += kBlockFrames) {
        // A line starts and ends within the second, so the gain is always moving.
        controls.targetGain.store(frame < std::size_t(kRate) / 2 ? 0.15f : 1.0f, std::memory_order_relaxed);
        const float* block = in.data() + 2 * frame;
        if (fanOut) fanOut->samplesArrived(std::span<const float>(block, 2 * kBlockFrames), AudioFormat{double(kRate), 2});
        benchmark::DoNotOptimize(dsp.render(block, out.data() + 2 * frame, kBlockFrames));
    }
    benchmark::ClobberMemory();
}

void BM_VoiceOnlyDucking(benchmark::State& state)
{
    const bool removeVoice = state.range(0) != 0;
    const bool withFanOut = state.range(1) != 0;
    DuckingControls controls;
    controls.speechOnly = true;
    controls.removeVoice = removeVoice;
    DuckingDsp dsp(controls);
    dsp.prepare(kRate, 2);
    const std::vector<float> in = gameSecond();
    std::vector<float> out(in.size());
    std::unique_ptr<GameAudioFanOut> fanOut;
    if (withFanOut) fanOut = std::make_unique<GameAudioFanOut>(Clock::system(), [](std::span<const float>, double) {});
    for (auto _ : state) renderSecond(dsp, controls, in, out, fanOut.get());
    state.counters["cpu_s_per_audio_s"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceOnlyDucking)
    ->ArgNames({"remove_voice", "fan_out"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_WholeSoundGain(benchmark::State& state)
{
    DuckingControls controls;
    controls.speechOnly = false;
    DuckingDsp dsp(controls);
    dsp.prepare(kRate, 2);
    const std::vector<float> in = gameSecond();
    std::vector<float> out(in.size());
    for (auto _ : state) renderSecond(dsp, controls, in, out, nullptr);
    state.counters["cpu_s_per_audio_s"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeSoundGain)->Unit(benchmark::kMicrosecond);

}  // namespace
