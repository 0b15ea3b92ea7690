#pragma once

// A careless or hostile local program against one of our loopback servers: it holds `idle`
// connections that never send a byte and `dribbling` ones that send the start of a request
// head and then a byte now and then, and opens a new one whenever the server closes one.
// Runs on a thread of its own (plain sockets, no event loop), bounded in time and in the
// connections it opens; stops when destroyed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolveramin::testing {

// Lets this process hold `descriptors` open files (up to the hard limit); false when it cannot.
inline bool allowOpenFiles(rlim_t descriptors)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= descriptors) return true;
    limit.rlim_cur = std::min(descriptors, limit.rlim_max);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= descriptors;
}

// One request over a plain blocking loopback socket (for threads without an event loop):
// what came back before the server closed the connection, waiting at most 15 s for each read.
inline std::string rawExchange(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[1024];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 15000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return answer;
}

class ConnectionFlood {
public:
    struct Plan {
        int port = 0;
        int idle = 200;
        int dribbling = 200;
        std::string headStart = "GET / HTTP/1.1\r\n";  // what a dribbling one sends first
        std::chrono::milliseconds dribbleEvery{200};
        std::chrono::seconds longest{60};               // the flood ends by then in any case
        long maxOpened = 20000;                          // and after this many connections
    };

    explicit ConnectionFlood(Plan plan) : m_plan(std::move(plan))
    {
        m_slots.resize(std::size_t(m_plan.idle + m_plan.dribbling));
        for (std::size_t i = 0; i < m_slots.size(); ++i) m_slots[i].dribbles = int(i) >= m_plan.idle;
        // The whole flood is open before the thread starts: "pre-opened".
        for (Slot& s : m_slots) open(s);
        m_thread = std::thread([this] { run(); });
    }
    ~ConnectionFlood()
    {
        m_stop = true;
        m_thread.join();
        for (Slot& s : m_slots)
            if (s.fd >= 0) ::close(s.fd);
    }
    ConnectionFlood(const ConnectionFlood&) = delete;
    ConnectionFlood& operator=(const ConnectionFlood&) = delete;

    // Connections opened so far, the first ones included.
    [[nodiscard]] long opened() const { return m_opened.load(); }
    // Connections of the flood open now.
    [[nodiscard]] int openNow() const { return m_openNow.load(); }

private:
    struct Slot {
        int fd = -1;
        bool dribbles = false;
    };

    void open(Slot& s)
    {
        if (m_opened.load() >= m_plan.maxOpened) return;
        s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s.fd < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(m_plan.port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ++m_opened;
        if (::connect(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s.fd);
            s.fd = -1;
            return;
        }
        ++m_openNow;
        if (s.dribbles) ::send(s.fd, m_plan.headStart.data(), m_plan.headStart.size(), MSG_NOSIGNAL);
    }

    void closeSlot(Slot& s)
    {
        ::close(s.fd);
        s.fd = -1;
        --m_openNow;
    }

    void run()
    {
        const auto end = std::chrono::steady_clock::now() + m_plan.longest;
        auto nextDribble = std::chrono::steady_clock::now() + m_plan.dribbleEvery;
        std::vector<pollfd> polled;
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            polled.clear();
            for (const Slot& s : m_slots) polled.push_back({s.fd, POLLIN, 0});
            ::poll(polled.data(), polled.size(), 20);
            // A connection the server closed is opened again.
            for (std::size_t i = 0; i < m_slots.size(); ++i) {
                Slot& s = m_slots[i];
                if (s.fd >= 0 && (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char sink[512];
                    const ssize_t n = ::recv(s.fd, sink, sizeof sink, MSG_DONTWAIT);
                    if (n <= 0) closeSlot(s);
                }
                if (s.fd < 0) open(s);
            }
            if (std::chrono::steady_clock::now() >= nextDribble) {
                nextDribble += m_plan.dribbleEvery;
                for (Slot& s : m_slots)
                    if (s.fd >= 0 && s.dribbles) ::send(s.fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
    }

    Plan m_plan;
    std::vector<Slot> m_slots;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_opened{0};
    std::atomic<int> m_openNow{0};
    std::thread m_thread;
};

}  // namespace tolveramin::testing
