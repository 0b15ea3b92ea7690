#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolveramin::voiced {

// Writes refused requests to the server log at most once per kind and second; the next line
// of a kind says how many were left out meanwhile. Outside text is escaped and cut short.
class RefusalLog {
public:
    void note(const std::string& kind, const std::string& detail);
    [[nodiscard]] static std::string escaped(const std::string& outside, std::size_t limit = 120);

private:
    struct Kind {
        std::chrono::steady_clock::time_point last{};
        long long skipped = 0;
    };
    std::mutex m_lock;
    std::map<std::string, Kind> m_kinds;
};

// The HTTP server with the limits that keep any local process, with or without the token,
// from tying it up or growing it:
// - a connection waits for its request head on one watching thread, not on a worker: idle
//   and dribbling connections cost a socket each, never a worker. A connection silent for
//   `idleTimeout`, or without a whole head within `headDeadline` of its accept, is closed;
//   with `maxWaiting` connections waiting, the one silent longest is closed to make room for
//   the new one, so a caller that sends its request at once is always let in;
// - a head holds at most `maxHeaders` headers and `maxHeadBytes` bytes;
// - only a whole head goes to a worker; at most `maxConnections` whole requests are served
//   or queued at once, one past that is closed at once;
// - a body (also a chunked one, or one without a length) is cut off with 413 as soon as it
//   passes the limit the routes set for it (`limitBody`);
// - one request per connection (no keep-alive), so no connection outlives its request.
// What the head held that httplib drops (an empty `Origin:`) is kept for the routes:
// `currentHeadHadOrigin()` answers on the thread that serves the request.
class GuardedHttpServer : public httplib::Server {
public:
    struct Limits {
        // Workers serve whole requests only; a request past the busy workers waits in a queue
        // (refused ones, without the token, go in a moment).
        std::size_t workers = 48;
        std::size_t maxConnections = 256;
        std::chrono::milliseconds headDeadline{3000};
        std::size_t maxHeadBytes = 32 * 1024;
        std::size_t maxHeaders = 64;
        std::chrono::seconds bodyReadTimeout{10};
        std::chrono::milliseconds idleTimeout{1500};
        // Connections waiting for their heads; each costs a socket, well within the process's
        // 1024 open files.
        std::size_t maxWaiting = 512;
    };

    GuardedHttpServer(Limits limits, RefusalLog& log);
    ~GuardedHttpServer() override;

    [[nodiscard]] static bool currentHeadHadOrigin();
    // From a pre-routing handler: the body of the request being served may hold at most
    // `bytes` (what its framing adds is allowed on top).
    static void limitBody(std::size_t bytes);

    // After bind_to_port: lets the kernel queue this many connections before they are
    // accepted (httplib asks for 5, so a burst of callers would wait for TCP retries).
    void widenBacklog(int connections);

private:
    class Pool;
    class Gate;
    class HeadStream;
    bool process_and_close_socket(socket_t sock) override;
    void serve(socket_t sock, std::string head, std::chrono::steady_clock::time_point acceptedAt);

    Limits m_limits;
    RefusalLog& m_log;
};

}  // namespace tolveramin::voiced
