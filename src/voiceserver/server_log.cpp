/*
 * Checks the size of the file behind standard error from a detached thread and, when it is too
 * large, renames it and points both standard streams at a fresh file.
 */
#include "voiceserver/server_log.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolveramin::voiced {

namespace {
std::string pathOfStandardError()
{
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/fd/2", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, std::size_t(n));
}

void rotateIfLarge(std::int64_t limitBytes)
{
    struct stat info{};
    if (::fstat(2, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= limitBytes) return;
    const std::string path = pathOfStandardError();
    if (path.empty() || path[0] != '/') return;
    const std::string older = path + ".1";
    if (::rename(path.c_str(), older.c_str()) != 0) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Buffered output leaves for the older file before descriptor 1 is switched. dup2 does not
    // copy the close-on-exec flag, so child programs still inherit both streams.
    std::fflush(stdout);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
    std::fprintf(stderr, "voiced: the log went past %lld bytes; the earlier part is in %s\n",
                 static_cast<long long>(limitBytes), older.c_str());
}
}  // namespace

void watchLogSize(std::int64_t limitBytes)
{
    std::thread([limitBytes] {
        for (;;) {
            rotateIfLarge(limitBytes);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }).detach();
}

}  // namespace tolveramin::voiced
