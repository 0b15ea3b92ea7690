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
// - at most `maxConnections` connections are served or waiting at once; a connection past
//   that is closed at once;
// - a request head (request line and headers) must arrive within `headDeadline` of the
//   connection's accept, hold at most `maxHeaders` headers and `maxHeadBytes` bytes;
// - one request per connection (no keep-alive), so no connection outlives its request.
// What the head held that httplib drops (an empty `Origin:`) is kept for the routes:
// `currentHeadHadOrigin()` answers on the thread that serves the request.
class GuardedHttpServer : public httplib::Server {
public:
    struct Limits {
        // A worker for every allowed connection, so a slow one never holds a good one back.
        std::size_t workers = 48;
        std::size_t maxConnections = 48;
        std::chrono::milliseconds headDeadline{3000};
        std::size_t maxHeadBytes = 32 * 1024;
        std::size_t maxHeaders = 64;
        std::chrono::seconds bodyReadTimeout{10};
    };

    GuardedHttpServer(Limits limits, RefusalLog& log);
    ~GuardedHttpServer() override;

    [[nodiscard]] static bool currentHeadHadOrigin();

    // After bind_to_port: lets the kernel queue this many connections before they are
    // accepted (httplib asks for 5, so a burst of callers would wait for TCP retries).
    void widenBacklog(int connections);

private:
    class Pool;
    class HeadStream;
    bool process_and_close_socket(socket_t sock) override;

    Limits m_limits;
    RefusalLog& m_log;
};

}  // namespace tolveramin::voiced
