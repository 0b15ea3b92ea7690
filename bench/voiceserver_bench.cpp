// The local voice server's speed: time to the first audio of a line, and synthesis speed.
// Goals: first audio of a 60-character Russian line under 50 ms; synthesis over 50× real time
// on one core.
#include "voiced_process.h"
#include "voiceserver/espeak_synth.h"
#include "voiceserver/server_options.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>


namespace {
using namespace tolveramin::voiced;

// 60 characters of an ordinary subtitle line.
const std::string kLine = "Ты опоздал. Корабль ушёл утром, но я знаю иную дорогу домой.";
const std::string kToken = "benchbenchbenchbench0123456789ab";

class BenchServer {
public:
    BenchServer() : m_process(kToken, 20000 + ::getpid() % 20000)
    {
        httplib::Client client("127.0.0.1", m_process.port());
        client.set_default_headers({{kTokenHeader, kToken}});
        for (int i = 0; i < 200 && m_process.started(); ++i) {
            auto res = client.Get("/health");
            if (res && res->body.find("\"done\":true") != std::string::npos) { m_ready = true; break; }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] int port() const { return m_process.port(); }

private:
    tolveramin::bench::VoicedProcess m_process;
    bool m_ready = false;
};

BenchServer& server()
{
    static BenchServer instance;
    return instance;
}

// From sending the request to the first bytes of audio, over a kept-alive loopback connection
// as the stream player uses it.
void BM_SpeakTimeToFirstAudio(benchmark::State& state)
{
    if (!server().ready()) {
        state.SkipWithError("the voice server did not start");
        return;
    }
    httplib::Client client("127.0.0.1", server().port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);   // as Qt's HTTP client does
    client.set_default_headers({{kTokenHeader, kToken}});
    const std::string body = R"({"text":")" + kLine + R"(","lang":"ru","voice":"male_deep","speed":1,"engine":"qwen"})";
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool first = true;
        double firstSeconds = 0;
        httplib::Request request;
        request.method = "POST";
        request.path = "/speak";
        request.body = body;
        request.set_header("Content-Type", "application/json");
        request.content_receiver = [&](const char*, std::size_t, std::uint64_t, std::uint64_t) {
            if (first) {
                firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                first = false;
            }
            return true;
        };
        auto res = client.send(request);
        if (!res || res->status != 200) {
            state.SkipWithError("speak failed");
            return;
        }
        state.SetIterationTime(firstSeconds);
        worst = std::max(worst, firstSeconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SpeakTimeToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// espeak-ng in this thread: seconds of speech made per second of work.
void BM_SynthesisSpeed(benchmark::State& state)
{
    if (!EspeakSynth::initialize()) {
        state.SkipWithError("espeak-ng is not usable");
        return;
    }
    const VoiceParams voice{"m3", 40, 50, 170};
    std::size_t samples = 0;
    double busy = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        EspeakSynth::synthesize(kLine + " " + kLine + " " + kLine, "ru", voice, 1.0, [&](const float*, std::size_t n) {
            samples += n;
            return true;
        });
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double audioSeconds = static_cast<double>(samples) / EspeakSynth::sampleRate();
    state.counters["real_time_factor"] = busy > 0 ? audioSeconds / busy : 0;
}
BENCHMARK(BM_SynthesisSpeed)->Unit(benchmark::kMillisecond)->Iterations(30);
}  // namespace
