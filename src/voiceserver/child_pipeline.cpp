/*
 * Spawns one child per stage, joined by pipes, then feeds the first and collects from the last in
 * a single poll loop until the output ends. Spawning goes left to right, each stage reading from
 * the pipe end its predecessor left in previousRead. Errors while starting or pumping leave
 * through fail, which kills and reaps the children started so far; otherwise the exit codes decide
 * the result.
 */
#include "voiceserver/child_pipeline.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolveramin::voiced {

namespace {
using Clock = std::chrono::steady_clock;

// Resets the descriptor to -1, so a second close does nothing and fail can run at any point.
void closeFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}
}  // namespace

PipelineResult runPipeline(const std::vector<std::vector<std::string>>& stages,
                           const std::string& input, std::chrono::milliseconds timeout)
{
    PipelineResult result;
    if (stages.empty()) {
        result.error = "empty pipeline";
        return result;
    }
    std::vector<pid_t> pids;
    int inWrite = -1, outRead = -1;
    int previousRead = -1;
    // Kills every child before waiting for the first, so no wait hangs on a stage blocked by its
    // neighbour. Output gathered so far stays in the failed result.
    auto fail = [&](const std::string& what) {
        for (pid_t pid : pids) ::kill(pid, SIGKILL);
        for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
        closeFd(inWrite);
        closeFd(outRead);
        closeFd(previousRead);
        result.ok = false;
        result.error = what;
        return result;
    };

    int first[2];
    if (::pipe2(first, O_CLOEXEC) != 0) return fail("pipe failed");
    previousRead = first[0];
    inWrite = first[1];
    for (std::size_t i = 0; i < stages.size(); ++i) {
        int next[2];
        // Close-on-exec matters: a stage that inherited a stray write end would keep that pipe
        // open, and its reader would never see end of file. The copies dup2 makes on 0 and 1
        // survive the exec.
        if (::pipe2(next, O_CLOEXEC) != 0) return fail("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, previousRead, 0);
        posix_spawn_file_actions_adddup2(&actions, next[1], 1);
        std::vector<char*> argv;
        for (const std::string& a : stages[i]) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(next[1]);
        closeFd(previousRead);
        previousRead = next[0];
        if (rc != 0) {
            closeFd(previousRead);
            return fail("cannot start " + stages[i][0] + ": " + std::strerror(rc));
        }
        pids.push_back(pid);
    }
    outRead = previousRead;
    previousRead = -1;
    ::fcntl(inWrite, F_SETFL, O_NONBLOCK);
    ::fcntl(outRead, F_SETFL, O_NONBLOCK);

    const auto deadline = Clock::now() + timeout;
    std::size_t written = 0;
    if (input.empty()) closeFd(inWrite);
    char buffer[8192];
    // Writing and reading share one loop: feeding a large input first could block us while the
    // stages block on output nobody reads.
    while (outRead >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Milliseconds are truncated, so 0.6 ms left already counts as timed out.
        if (left.count() <= 0) return fail("timed out");
        pollfd fds[2];
        int n = 0;
        fds[n++] = {outRead, POLLIN, 0};
        if (inWrite >= 0) fds[n++] = {inWrite, POLLOUT, 0};
        if (::poll(fds, n, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            return fail("poll failed");
        }
        if (inWrite >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = ::write(inWrite, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            // A stage may quit before reading all its input; that ends the feeding, not the run.
            if (w < 0 && errno != EAGAIN && errno != EINTR) closeFd(inWrite);
            if (written == input.size()) closeFd(inWrite);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t r = ::read(outRead, buffer, sizeof buffer);
            if (r > 0) {
                result.output.append(buffer, static_cast<std::size_t>(r));
                // The limit is 16777216 bytes, tested after the append.
                if (result.output.size() > (16u << 20)) return fail("output too large");
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                closeFd(outRead);
            }
        }
    }
    closeFd(inWrite);
    bool allZero = true;
    for (pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // Death by a signal counts as a failure too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) allZero = false;
    }
    result.ok = allZero;
    if (!allZero) result.error = "a stage failed";
    return result;
}

}  // namespace tolveramin::voiced
