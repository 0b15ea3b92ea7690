#include "voiceserver/guarded_http_server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolveramin::voiced {

namespace {
using Clock = std::chrono::steady_clock;

// Set by the pool around each connection it runs: when it was accepted, and whether it is
// one too many and only to be closed.
thread_local Clock::time_point t_acceptedAt{};
thread_local bool t_closeAtOnce = false;
thread_local bool t_headHadOrigin = false;

bool startsWithNoCase(const std::string& line, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (line.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    return true;
}

void ipAndPort(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}
}  // namespace

void RefusalLog::note(const std::string& kind, const std::string& detail)
{
    long long skipped = 0;
    {
        std::lock_guard lock(m_lock);
        Kind& k = m_kinds[kind];
        const auto now = Clock::now();
        if (k.last != Clock::time_point{} && now - k.last < std::chrono::seconds(1)) {
            ++k.skipped;
            return;
        }
        k.last = now;
        skipped = k.skipped;
        k.skipped = 0;
    }
    if (skipped > 0)
        std::fprintf(stderr, "voiced: refused (%s): %s (and %lld more in the last second)\n", kind.c_str(),
                     escaped(detail).c_str(), skipped);
    else
        std::fprintf(stderr, "voiced: refused (%s): %s\n", kind.c_str(), escaped(detail).c_str());
}

std::string RefusalLog::escaped(const std::string& outside, std::size_t limit)
{
    std::string out;
    for (unsigned char c : outside) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f || c >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A fixed set of workers and a bounded number of connections; one too many is closed on the
// accepting thread at once, before it can wait anywhere.
class GuardedHttpServer::Pool : public httplib::TaskQueue {
public:
    Pool(std::size_t workers, std::size_t maxConnections) : m_max(std::max(maxConnections, workers))
    {
        for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~Pool() override = default;

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(m_lock);
            if (m_waiting.size() + m_running < m_max) {
                m_waiting.push_back({std::move(fn), Clock::now()});
                m_wake.notify_one();
                return;
            }
        }
        t_closeAtOnce = true;
        fn();
        t_closeAtOnce = false;
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

private:
    struct Job {
        std::function<void()> fn;
        Clock::time_point acceptedAt;
    };
    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
                if (m_waiting.empty()) return;
                job = std::move(m_waiting.front());
                m_waiting.pop_front();
                ++m_running;
            }
            t_acceptedAt = job.acceptedAt;
            job.fn();
            std::lock_guard lock(m_lock);
            --m_running;
        }
    }

    const std::size_t m_max;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_waiting;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The connection's socket as httplib's stream. Until the end of the head has gone by, every
// read waits at most until the head's deadline and the head is measured; after it, reads wait
// at most the body timeout each.
class GuardedHttpServer::HeadStream : public httplib::Stream {
public:
    HeadStream(socket_t sock, const Limits& limits, Clock::time_point deadline)
        : m_sock(sock), m_limits(limits), m_deadline(deadline)
    {
    }

    // Why the head was refused; empty while it is fine.
    [[nodiscard]] const std::string& refusal() const { return m_refusal; }
    [[nodiscard]] bool headDone() const { return m_headDone; }
    [[nodiscard]] bool hadOrigin() const { return m_hadOrigin; }

    bool is_readable() const override { return waitFor(POLLIN); }
    bool is_writable() const override { return waitFor(POLLOUT); }

    ssize_t read(char* ptr, std::size_t size) override
    {
        if (!m_refusal.empty()) return -1;
        if (!waitFor(POLLIN)) {
            if (!m_headDone) m_refusal = "slow request head";
            return -1;
        }
        ssize_t n;
        do n = ::recv(m_sock, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        if (n > 0 && !m_headDone) n = measure(ptr, std::size_t(n));
        return n;
    }

    ssize_t write(const char* ptr, std::size_t size) override
    {
        if (!waitFor(POLLOUT)) return -1;
        ssize_t n;
        do n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) ipAndPort(address, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) ipAndPort(address, ip, port);
    }
    socket_t socket() const override { return m_sock; }

private:
    bool waitFor(short events) const
    {
        const auto limit = m_headDone || events == POLLOUT
            ? Clock::now() + (events == POLLOUT ? std::chrono::seconds(10) : m_limits.bodyReadTimeout)
            : m_deadline;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{m_sock, events, 0};
            const int r = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }

    // Counts the head's bytes and lines in what was just read; returns how much of it
    // httplib may see (all of it, or -1 when the head breaks a limit).
    ssize_t measure(const char* data, std::size_t n)
    {
        for (std::size_t i = 0; i < n && !m_headDone; ++i) {
            const char c = data[i];
            if (++m_headBytes > m_limits.maxHeadBytes) {
                m_refusal = "request head too large";
                return -1;
            }
            if (c == '\n') {
                if (m_line.empty() || m_line == "\r") {
                    m_headDone = true;
                    break;
                }
                if (m_lines > 0 && startsWithNoCase(m_line, "origin:")) m_hadOrigin = true;
                if (++m_lines > m_limits.maxHeaders + 1) {
                    m_refusal = "too many headers";
                    return -1;
                }
                m_line.clear();
            } else if (m_line.size() < 16) {
                m_line.push_back(c);
            }
        }
        return ssize_t(n);
    }

    socket_t m_sock;
    const Limits& m_limits;
    Clock::time_point m_deadline;
    std::size_t m_headBytes = 0;
    std::size_t m_lines = 0;
    std::string m_line;  // the start of the line being read, enough to know its header
    bool m_headDone = false;
    bool m_hadOrigin = false;
    std::string m_refusal;
};

GuardedHttpServer::GuardedHttpServer(Limits limits, RefusalLog& log) : m_limits(limits), m_log(log)
{
    new_task_queue = [this] { return new Pool(m_limits.workers, m_limits.maxConnections); };
    set_keep_alive_max_count(1);
}

GuardedHttpServer::~GuardedHttpServer() = default;

void GuardedHttpServer::widenBacklog(int connections)
{
    ::listen(svr_sock_, connections);
}

bool GuardedHttpServer::currentHeadHadOrigin()
{
    return t_headHadOrigin;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    bool served = false;
    if (t_closeAtOnce) {
        m_log.note("too many connections", "connection closed at once");
    } else if (Clock::now() - t_acceptedAt >= m_limits.headDeadline) {
        m_log.note("slow request head", "waited past the head deadline");
    } else {
        HeadStream stream(sock, m_limits, t_acceptedAt + m_limits.headDeadline);
        bool closed = false;
        t_headHadOrigin = false;
        // The head is measured as it is read; the routes learn of an empty Origin through
        // currentHeadHadOrigin(), set once the head is in and before any route runs.
        served = process_request(stream, true, closed, [&stream](httplib::Request&) {
            t_headHadOrigin = stream.hadOrigin();
        });
        if (!stream.refusal().empty()) m_log.note(stream.refusal(), "connection closed");
        t_headHadOrigin = false;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

}  // namespace tolveramin::voiced
