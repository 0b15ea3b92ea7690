#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tolveramin::voiced {

// Runs programs connected by pipes, like a shell pipeline but without a shell: each stage
// is an argument list handed to execvp, so no text of a request can become a command.
// `input` goes to the first stage, the last stage's output is returned. Standard error of
// every stage goes to ours (the server log). Stages that are still running at `timeout`
// are killed. Blocks; callable from any thread.
struct PipelineResult {
    bool ok = false;           // every stage ran and exited with 0
    std::string output;
    std::string error;         // English, when not ok
};

[[nodiscard]] PipelineResult runPipeline(const std::vector<std::vector<std::string>>& stages,
                                         const std::string& input,
                                         std::chrono::milliseconds timeout);

}  // namespace tolveramin::voiced
