/*
 * Runs the voice server as a child process for the lifetime of one object: the constructor makes a
 * temporary folder and spawns the program, the destructor ends it, waits, and only then deletes
 * the folder. A started object means that the process was spawned, not that it answers yet, so
 * callers have to poll its port.
 */
#pragma once

// tolveramin-voiced started beside the benchmark program (from the same folder), with the
// given token, on the given port, in a data folder of its own; stopped and cleaned up with it.
#include "voiceserver/server_options.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolveramin::bench {

class VoicedProcess {
public:
    VoicedProcess(const std::string& token, int port, const std::vector<std::string>& extra = {}) : m_port(port)
    {
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        const std::string program = (self.parent_path() / "tolveramin-voiced").string();
        // A writable array, because mkdtemp() replaces the X's in place.
        char folder[] = "/tmp/tolveramin-bench-XXXXXX";
        m_base = ::mkdtemp(folder);
        const std::string portText = std::to_string(port), parent = std::to_string(::getpid());
        std::vector<std::string> arguments{program, "--port", portText, "--base", m_base, "--quality", "8bit",
                                           "--parent", parent, "--first", "russian", "--ru-engine", "qwen"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // Filled only after the last insert: growing the vector could move the strings and leave
        // these pointers dangling.
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The child inherits the token through its environment, which keeps it off the command
        // line.
        setenv(voiced::kTokenEnvironment, token.c_str(), 1);
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) m_pid = 0;
        unsetenv(voiced::kTokenEnvironment);
    }
    ~VoicedProcess()
    {
        if (m_pid) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        // With an error code remove_all() reports failure without a filesystem exception, which
        // must not leave a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }
    // A copy would signal the same process and delete the same folder a second time.
    VoicedProcess(const VoicedProcess&) = delete;
    VoicedProcess& operator=(const VoicedProcess&) = delete;

    [[nodiscard]] bool started() const { return m_pid != 0; }
    [[nodiscard]] int port() const { return m_port; }

private:
    std::string m_base;
    int m_port = 0;
    pid_t m_pid = 0;
};

}  // namespace tolveramin::bench
