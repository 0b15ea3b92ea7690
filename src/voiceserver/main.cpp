// tolveramin-voiced: the local voice server that LocalVoiceEngine starts. See
// voice_server.h for its routes and server_options.h for its command line.
#include "voiceserver/espeak_synth.h"
#include "voiceserver/parent_watch.h"
#include "voiceserver/server_log.h"
#include "voiceserver/server_options.h"
#include "voiceserver/voice_catalogue.h"
#include "voiceserver/voice_server.h"

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tolveramin::voiced;

namespace {
VoiceServer* g_server = nullptr;

void onTerminate(int)
{
    // Only async-signal-safe work here: the process ends at once, the kernel closes the
    // socket; nothing of ours needs flushing beyond standard error, which is unbuffered.
    ::_exit(0);
}

int runSetup(const ServerOptions& options)
{
    if (!EspeakSynth::initialize()) {
        std::printf("ERROR: Не удалось загрузить espeak-ng.\n");
        return 1;
    }
    VoiceCatalogue catalogue(options.base);
    std::printf("STEP: Готовлю голоса\nPROGRESS: 1\n");
    std::fflush(stdout);
    for (const char* list : {"ru", "uk"}) {
        const bool uk = std::string(list) == "uk";
        std::string error;
        const bool ok = catalogue.setUp(list, [uk](const std::string& step, int percent) {
            std::printf("STEP: %s\nPROGRESS: %d\n", step.c_str(), uk ? 50 + percent / 2 : percent / 2);
            std::fflush(stdout);
        }, error);
        if (!ok) {
            std::printf("ERROR: Не удалось подготовить голоса: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("PROGRESS: 100\n");
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // Requests carry up to tens of megabytes of sound and are served on many threads at once.
    // Blocks that big are mapped and given back as soon as they are freed, and the threads share
    // a few heaps: otherwise every thread's heap keeps the largest request it ever had (some
    // 120 MB over a long file dub).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = parseOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "voiced: %s\n", parsed.error.c_str());
        return kExitUsage;
    }
    const ServerOptions& options = *parsed.options;
    if (options.setup) return runSetup(options);

    const char* token = std::getenv(kTokenEnvironment);
    if (!token || std::string(token).size() < 16) {
        std::fprintf(stderr, "voiced: no launch token in the environment; refusing to serve\n");
        return kExitUsage;
    }
    const std::string secret = token;
    // Our own children (the translator's programs) have no business with the token.
    ::unsetenv(kTokenEnvironment);

    watchLogSize(kServerLogLimit);
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    VoiceServer server(options, secret);
    g_server = &server;
    watchParent(options.parent, [] {
        std::fprintf(stderr, "voiced: parent process ended, exiting\n");
        ::_exit(0);
    });
    return server.run();
}
