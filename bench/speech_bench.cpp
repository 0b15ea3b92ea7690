// The speaking engine's two speed goals:
// - the voice effect chain costs under 2 % of one core per second of audio (20 ms per second);
// - from enqueue() of a local line to its first sample written to the output: under 100 ms.
#include "localtts/local_stream_player.h"
#include "localtts/local_voice_engine.h"
#include "localtts/voice_fx_chain.h"
#include "platform/audio_output.h"
#include "speech/local_voice_service.h"
#include "speech/remote_tts.h"
#include "speech/speech_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <thread>

namespace {

using namespace tolveramin;

void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A second of something like speech at 24 kHz: a buzzy 130 Hz voice with syllables.
std::vector<float> speechLike(double seconds, double rate)
{
    // The fixed seed gives the same hiss in each run, so runs process equal input.
    std::mt19937 noise(7);
    std::normal_distribution<float> hiss(0, 0.01f);
    std::vector<float> out(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The loudness swings between 0 and 1 four times a second. The voice under it is a sum of
        // eight harmonics, each weaker by its number: the eighth is 1040 Hz at 1/8.
        const double syllable = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
        double v = 0;
        for (int h = 1; h <= 8; ++h) v += std::sin(2 * std::numbers::pi * 130 * h * t) / h;
        out[i] = float(0.2 * syllable * v) + hiss(noise);
    }
    return out;
}

// Variant 0 keeps the defaults, the dry line. The state is new on each call, so no earlier line
// can influence the settings. The variants must stay in step with the labels and the DenseRange of
// the benchmark.
FxChainSettings settingsFor(int variant)
{
    VoiceFX fx;
    ScenePlace place = ScenePlace::Unknown;
    if (variant == 1) {  // everything a normal line can have: the dearest case
        fx.clarity = fx.level = fx.room = true;
        fx.style = VoiceFX::Style::Shout;
        fx.rate = 1.5f;
        fx.pan = 0.3f;
        place = ScenePlace::Indoor;
    } else if (variant == 2) {
        fx.line = VoiceFX::Line::Phone;
        fx.rate = 2.0f;
    }
    VoiceFxState state;
    return state.apply(fx, place, 0);
}

void BM_VoiceFxChainPerSecondOfAudio(benchmark::State& state)
{
    static const char* labels[] = {"dry line", "shout, room, levelling, clarity, 1.5x", "phone, 2x"};
    state.SetLabel(labels[state.range(0)]);
    const auto speech = speechLike(1.0, 24000);
    const FxChainSettings settings = settingsFor(int(state.range(0)));
    VoiceFxChain chain;
    std::vector<float> out;
    // clear() keeps the capacity, so the buffer is not allocated anew in each timed iteration.
    out.reserve(48000 * 2 * 2);
    for (auto _ : state) {
        out.clear();
        (void)chain.begin(settings, 24000);
        // The second goes in as ten pieces of 2400 samples, 100 ms each. The length must be a
        // multiple of 2400, or the last subspan would reach past the end.
        for (std::size_t at = 0; at < speech.size(); at += 2400)
            chain.process(std::span<const float>(speech).subspan(at, 2400), out);
        chain.finish(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Time per iteration is the cost of one second of sound: 20 ms is 2 % of one core.
    state.counters["per_audio_second"] = benchmark::Counter(double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceFxChainPerSecondOfAudio)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A sound device that pulls 5 ms at a time in real time, as a sound server does, and notes
// when the first sound came out.
class RealTimeOutput final : public AudioOutput {
public:
    // A std::thread destroyed while joinable ends the program, so the thread is joined here even
    // if nobody called close().
    ~RealTimeOutput() override { close(); }
    Result<void> open(AudioRenderSource& source) override
    {
        // Set before the thread starts and cleared only after it is joined, so the thread can read
        // the pointer without a lock.
        m_source = &source;
        m_thread = std::thread([this] {
            // 240 frames of two channels; 240 frames every 5 ms make 48000 a second.
            float buffer[240 * 2];
            auto next = std::chrono::steady_clock::now();
            while (!m_stop.load()) {
                // Counted on from the last deadline, not from the present time, so a slow render
                // does not shift all later ones; after a delay the sleeps return at once until the
                // pace is caught up.
                next += std::chrono::microseconds(5000);
                std::this_thread::sleep_until(next);
                if (!m_playing.load()) continue;
                m_source->render(buffer, 240);
                for (float s : buffer) {
                    // Silence, or anything as faint as 1e-6, is not the line's sound. Only the
                    // first sound after arm() is noted.
                    if (std::abs(s) > 1e-6f && !m_heard.load()) {
                        // The time is written before the flag: a reader that sees m_heard set also
                        // sees the finished time point.
                        m_heardAt = std::chrono::steady_clock::now();
                        m_heard = true;
                        break;
                    }
                }
            }
        });
        return {};
    }
    void setPlaying(bool playing) override { m_playing = playing; }
    void close() override
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        m_source = nullptr;
    }
    bool isOpen() const override { return m_source != nullptr; }

    // Call it only once the last line is silent, or the rest of that line counts as the first
    // sound of the next.
    void arm() { m_heard = false; }
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> heardAt() const
    {
        return m_heard.load() ? std::optional(m_heardAt) : std::nullopt;
    }

private:
    AudioRenderSource* m_source = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_playing{false}, m_heard{false};
    std::chrono::steady_clock::time_point m_heardAt;
};

// The main thread enqueues the line and pumps events while the output's own thread notes when
// sound arrives. Only that span is reported; the server's start and the clearing up between lines
// are left out.
void BM_EnqueueToFirstSampleOfALocalLine(benchmark::State& state)
{
    ensureApplication();
    // Declared first, so the folder is removed last, after the objects that work in it are gone.
    QTemporaryDir dir;
    LocalVoiceEngine::Options engineOptions;
    engineOptions.paths.base = dir.filePath("LocalTTS");
    // Found through the running program's own path, so the working directory does not matter.
    engineOptions.paths.program = QString::fromStdString(
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tolveramin-voiced").string());
    // Every setting takes its fallback, so the result does not depend on a user's configuration.
    engineOptions.setting = [](const QString&, const QString& fallback) { return fallback; };
    LocalVoiceEngine voices(engineOptions);
    LocalVoiceEngineService local(voices);
    if (!voices.isInstalled()) return state.SkipWithError("espeak-ng's data is not installed");

    RealTimeOutput output;
    LocalStreamPlayer::Options playerOptions;
    playerOptions.output = &output;
    LocalStreamPlayer player(playerOptions);
    RemoteTTS remote;
    SpeechEngine::Options options;
    options.local = &local;
    options.player = &player;
    options.remote = &remote;
    options.log = [](const QString&) {};
    SpeechEngine engine(options);
    SpeechSettings settings;
    settings.voiceID = [](Gender, VoiceProvider) { return std::optional<QString>(QStringLiteral("male_deep")); };

    // Waits by handling events, since a plain sleep would hold up whatever runs on this thread's
    // event loop. The condition is tested once more at the end, so one met just at the deadline
    // still counts.
    const auto pumpUntil = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return done();
    };
    voices.start(settings.localQuality);
    if (!pumpUntil([&] { return voices.isReady(DubLanguage::Russian); }, 30000))
        return state.SkipWithError("the local voice server did not start");

    SpeechLine line;
    line.text = QStringLiteral("Ты опоздал. Корабль ушёл утром, но я знаю иную дорогу домой.");
    line.gender = Gender::Male;
    line.language = DubLanguage::Russian;
    line.provider = VoiceProvider::Local;
    for (auto _ : state) {
        output.arm();
        const auto start = std::chrono::steady_clock::now();
        engine.enqueue(line, settings);
        if (!pumpUntil([&] { return output.heardAt().has_value(); }, 5000)) {
            state.SkipWithError("no sound within 5 s");
            // Leaves the loop instead of returning, so the server is still stopped below.
            break;
        }
        // Uses the output thread's time stamp, so the moment at which the pumping loop notices the
        // sound does not matter. The output pulls every 5 ms, so results can vary by about that
        // much.
        state.SetIterationTime(std::chrono::duration<double>(*output.heardAt() - start).count());
        engine.stop();
        // The next iteration has to begin with an idle engine; a line still playing would be heard
        // right after arm() and give far too short a time.
        pumpUntil([&] { return !engine.isBusy(); }, 5000);
        player.sync();
    }
    voices.stop();
    pumpUntil([&] { return !voices.isRunning(); }, 5000);
}
BENCHMARK(BM_EnqueueToFirstSampleOfALocalLine)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
