// Both loopback servers under a local flood: 200 connections that never send a byte and 200
// that dribble the start of a request head, each opened again as soon as the server closes
// it. Measured: how long a good request of the program takes to be answered meanwhile.
// Goal: every one within 2 s (worst_ms below 2000), on the voice server and on the browser
// caption endpoint alike. The second size (400 + 400) is more than either server keeps
// waiting, so it also shows the cost of closing connections for room. The caption endpoint
// also meets 1800 + 1800, far more than its old 512-connection cap and old queue of new
// connections (1024) held together, with its cap from the open-file limit (third argument 0)
// and, for comparison, with a cap of 512. (The flood is opened before the endpoint runs, so
// it stays below the kernel's own queue of 4096.)
#include "support/connection_flood.h"
#include "voiced_process.h"
#include "video/browser_captions.h"
#include "voiceserver/server_options.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>


namespace {
using namespace tolveramin;
using SteadyClock = std::chrono::steady_clock;

const std::string kToken = "floodfloodfloodflood0123456789ab";

// A voice server of its own, started for listening only (no voices to load).
class FloodedVoiceServer {
public:
    FloodedVoiceServer() : m_process(kToken, 20000 + (::getpid() + 7919) % 20000, {"--listen-only"})
    {
        for (int i = 0; i < 400 && m_process.started() && !m_ready; ++i) {
            m_ready = testing::rawExchange(port(), request()).rfind("HTTP/1.1 200", 0) == 0;
            if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] int port() const { return m_process.port(); }
    [[nodiscard]] std::string request() const
    {
        return "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n" + voiced::kTokenHeader
               + ": " + kToken + "\r\nConnection: close\r\n\r\n";
    }

private:
    bench::VoicedProcess m_process;
    bool m_ready = false;
};

// Times `exchange` (true when answered) once per iteration and reports the worst.
template <typename Exchange>
void measure(benchmark::State& state, const testing::ConnectionFlood& flood, Exchange exchange)
{
    double worst = 0;
    int unanswered = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const bool answered = exchange();
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        unanswered += !answered;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["unanswered"] = unanswered;
    state.counters["flood_connections"] = double(flood.opened());
}

void BM_VoiceServerAnswersUnderAFlood(benchmark::State& state)
{
    if (!testing::allowOpenFiles(rlim_t(4 * (state.range(0) + state.range(1)) + 1000))) {
        state.SkipWithError("cannot open enough files");
        return;
    }
    FloodedVoiceServer server;
    if (!server.ready()) {
        state.SkipWithError("the voice server did not start");
        return;
    }
    testing::ConnectionFlood flood({.port = server.port(),
                                    .idle = int(state.range(0)),
                                    .dribbling = int(state.range(1)),
                                    .headStart = "GET /health HTTP/1.1\r\n",
                                    .maxOpened = 1000000});
    const std::string request = server.request();
    measure(state, flood, [&] { return testing::rawExchange(server.port(), request).rfind("HTTP/1.1 200", 0) == 0; });
}
BENCHMARK(BM_VoiceServerAnswersUnderAFlood)->Args({200, 200})->Args({400, 400})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_VoiceServerAnswersUnderAFlood)->Args({1800, 1800})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

void BM_CaptionEndpointAnswersUnderAFlood(benchmark::State& state)
{
    app();
    if (!testing::allowOpenFiles(rlim_t(4 * (state.range(0) + state.range(1)) + 1000))) {
        state.SkipWithError("cannot open enough files");
        return;
    }
    const QString folder = QString::fromStdString(std::filesystem::temp_directory_path().string())
                           + QStringLiteral("/tolveramin-flood-ext");
    BrowserCaptions::Options options;
    options.port = 0;
    options.token = QString::fromStdString(kToken);
    options.folder = folder;
    options.connectionCap = int(state.range(2));
    BrowserCaptions endpoint(options);
    endpoint.onCaption = [](const QString&) {};
    endpoint.start();
    if (!endpoint.listening()) {
        state.SkipWithError("the caption endpoint did not listen");
        return;
    }
    const int port = endpoint.port();
    const std::string body = R"({"text":"line"})";
    const std::string request = "POST /caption HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
                                + "\r\nContent-Type: application/json\r\nX-Tolveramin: 1\r\nX-Tolveramin-Token: " + kToken
                                + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    testing::ConnectionFlood flood({.port = port,
                                    .idle = int(state.range(0)),
                                    .dribbling = int(state.range(1)),
                                    .headStart = "POST /caption HTTP/1.1\r\n",
                                    .maxOpened = 1000000});
    measure(state, flood, [&] {
        // The post comes from another thread, as the browser is another process; the endpoint
        // is served here, on this thread's event loop.
        std::atomic<bool> done = false;
        bool answered = false;
        std::thread browser([&] {
            answered = testing::rawExchange(port, request).rfind("HTTP/1.1 204", 0) == 0;
            done = true;
        });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] { if (done) loop.quit(); });
        poll.start(1);
        loop.exec();
        browser.join();
        return answered;
    });
}
BENCHMARK(BM_CaptionEndpointAnswersUnderAFlood)->Args({200, 200, 0})->Args({400, 400, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_CaptionEndpointAnswersUnderAFlood)->Args({1800, 1800, 0})->Args({1800, 1800, 512})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
