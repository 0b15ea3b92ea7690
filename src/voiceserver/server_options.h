#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolveramin::voiced {

// The command line of tolveramin-voiced, as LocalVoiceEngine builds it:
//   --port N --base DIR --quality Q --parent PID --first LANGUAGE --ru-engine NAME
//   [--listen-only]
// and, for the engine's set-up, `--setup --base DIR` (writes the voice catalogues, reports
// "STEP:" and "PROGRESS:" lines on standard output, then exits).
struct ServerOptions {
    int port = 0;
    std::string base;
    std::string quality;
    long parent = 0;          // 0: no parent to watch
    std::string first = "russian";
    std::string ruEngine;
    bool listenOnly = false;
    bool setup = false;
};

struct ParsedOptions {
    std::optional<ServerOptions> options;
    std::string error;        // English, for standard error, when `options` is empty
};

[[nodiscard]] ParsedOptions parseOptions(const std::vector<std::string>& arguments);

// Exit codes the client tells apart.
inline constexpr int kExitUsage = 2;
inline constexpr int kExitPortBusy = 98;   // the port was taken between probe and start

// The environment variable that carries the per-launch token, and the request header that
// must repeat it. The token never appears on the command line, where any local user could
// read it.
inline constexpr const char* kTokenEnvironment = "TOLVERAMIN_VOICED_TOKEN";
inline constexpr const char* kTokenHeader = "X-Tolveramin-Token";

}  // namespace tolveramin::voiced
