#include "voiceserver/guarded_http_server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolveramin::voiced {

namespace {
using Clock = std::chrono::steady_clock;

thread_local bool t_headHadOrigin = false;
// Set by a pre-routing handler: what the body of the request being served may hold.
thread_local std::size_t t_bodyLimit = 0;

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

// Where connections wait for their request heads: one thread polls them all, so a waiting
// connection holds no worker. A whole head is handed to `dispatch`.
class GuardedHttpServer::Gate {
public:
    using Dispatch = std::function<void(socket_t, std::string, Clock::time_point)>;

    Gate(const Limits& limits, RefusalLog& log, Dispatch dispatch)
        : m_limits(limits), m_log(log), m_dispatch(std::move(dispatch))
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            m_wakeRead = fds[0];
            m_wakeWrite = fds[1];
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Gate()
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        wake();
        m_thread.join();
        for (const Waiting& w : m_incoming) drop(w.sock);
        for (const Waiting& w : m_waiting) drop(w.sock);
        if (m_wakeRead >= 0) ::close(m_wakeRead);
        if (m_wakeWrite >= 0) ::close(m_wakeWrite);
    }

    // On the accepting thread.
    void add(socket_t sock)
    {
        const int flags = ::fcntl(sock, F_GETFL);
        ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
        const auto now = Clock::now();
        {
            std::lock_guard lock(m_lock);
            m_incoming.push_back({sock, now, now, {}});
        }
        wake();
    }

private:
    struct Waiting {
        socket_t sock;
        Clock::time_point acceptedAt;
        Clock::time_point lastByte;
        std::string head;
    };

    static void drop(socket_t sock)
    {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
    void wake() const
    {
        const char byte = 1;
        if (m_wakeWrite >= 0) (void)!::write(m_wakeWrite, &byte, 1);
    }

    void run()
    {
        std::vector<pollfd> polled;
        for (;;) {
            {
                std::lock_guard lock(m_lock);
                if (m_stopping) return;
                for (Waiting& w : m_incoming) admit(std::move(w));
                m_incoming.clear();
            }
            const auto now = Clock::now();
            auto next = now + std::chrono::seconds(1);
            for (const Waiting& w : m_waiting)
                next = std::min({next, w.acceptedAt + m_limits.headDeadline, w.lastByte + m_limits.idleTimeout});
            polled.assign(1, pollfd{m_wakeRead, POLLIN, 0});
            for (const Waiting& w : m_waiting) polled.push_back({w.sock, POLLIN, 0});
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            const int ready = ::poll(polled.data(), polled.size(), int(std::clamp<long long>(wait + 1, 1, 1000)));
            if (ready < 0 && errno != EINTR) return;
            if (polled[0].revents) {
                char sink[256];
                while (::read(m_wakeRead, sink, sizeof sink) > 0) {}
            }
            // Read what came, then hand on whole heads and close the slow and the silent.
            std::vector<Waiting> kept;
            kept.reserve(m_waiting.size());
            const auto after = Clock::now();
            for (std::size_t i = 0; i < m_waiting.size(); ++i) {
                Waiting& w = m_waiting[i];
                if (polled[i + 1].revents && !readInto(w, after)) continue;
                if (headComplete(w.head)) {
                    m_dispatch(w.sock, std::move(w.head), w.acceptedAt);
                } else if (after - w.acceptedAt >= m_limits.headDeadline) {
                    m_log.note("slow request head", "connection closed");
                    drop(w.sock);
                } else if (after - w.lastByte >= m_limits.idleTimeout) {
                    m_log.note("idle connection", "connection closed");
                    drop(w.sock);
                } else {
                    kept.push_back(std::move(w));
                }
            }
            m_waiting = std::move(kept);
        }
    }

    // A new connection; the one silent longest goes when the room is full.
    void admit(Waiting w)
    {
        if (m_waiting.size() >= std::max<std::size_t>(m_limits.maxWaiting, 1)) {
            auto oldest = std::min_element(m_waiting.begin(), m_waiting.end(), [](const Waiting& a, const Waiting& b) {
                return a.lastByte < b.lastByte;
            });
            m_log.note("too many waiting connections", "the longest silent one closed");
            drop(oldest->sock);
            m_waiting.erase(oldest);
        }
        m_waiting.push_back(std::move(w));
    }

    // False when the connection was closed (by its peer, an error or a head too large).
    bool readInto(Waiting& w, Clock::time_point now)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(w.sock, buffer, sizeof buffer, 0);
            if (n > 0) {
                w.head.append(buffer, std::size_t(n));
                w.lastByte = now;
                if (headComplete(w.head)) return true;
                if (w.head.size() > m_limits.maxHeadBytes) {
                    m_log.note("request head too large", "connection closed");
                    drop(w.sock);
                    return false;
                }
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0 && errno == EINTR) continue;
            drop(w.sock);
            return false;
        }
    }

    static bool headComplete(const std::string& bytes)
    {
        return bytes.find("\r\n\r\n") != std::string::npos || bytes.find("\n\n") != std::string::npos;
    }

    const Limits& m_limits;
    RefusalLog& m_log;
    Dispatch m_dispatch;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::mutex m_lock;
    std::vector<Waiting> m_incoming;
    bool m_stopping = false;
    std::vector<Waiting> m_waiting;  // the gate's thread only
    std::thread m_thread;
};

// A fixed set of workers for whole requests and a bounded queue of them; one too many is
// closed at once. Connections reach it through the gate: httplib's accepting thread only
// hands each new socket to the gate.
class GuardedHttpServer::Pool : public httplib::TaskQueue {
public:
    explicit Pool(GuardedHttpServer& server)
        : m_server(server), m_max(std::max(server.m_limits.maxConnections, server.m_limits.workers))
    {
        for (std::size_t i = 0; i < std::max<std::size_t>(server.m_limits.workers, 1); ++i)
            m_threads.emplace_back([this] { work(); });
        m_gate = std::make_unique<Gate>(server.m_limits, server.m_log,
                                        [this](socket_t sock, std::string head, Clock::time_point acceptedAt) {
                                            serveLater(sock, std::move(head), acceptedAt);
                                        });
    }
    ~Pool() override = default;

    // httplib's job for a new socket: it runs here at once and only gives the socket to the gate.
    void enqueue(std::function<void()> fn) override
    {
        t_gate = m_gate.get();
        fn();
        t_gate = nullptr;
    }

    void shutdown() override
    {
        m_gate.reset();
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    static thread_local Gate* t_gate;

private:
    struct Job {
        socket_t sock;
        std::string head;
        Clock::time_point acceptedAt;
    };

    void serveLater(socket_t sock, std::string head, Clock::time_point acceptedAt)
    {
        {
            std::lock_guard lock(m_lock);
            if (m_waiting.size() + m_running < m_max) {
                m_waiting.push_back({sock, std::move(head), acceptedAt});
                m_wake.notify_one();
                return;
            }
        }
        m_server.m_log.note("too many connections", "connection closed at once");
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }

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
            m_server.serve(job.sock, std::move(job.head), job.acceptedAt);
            std::lock_guard lock(m_lock);
            --m_running;
        }
    }

    GuardedHttpServer& m_server;
    const std::size_t m_max;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_waiting;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    std::unique_ptr<Gate> m_gate;
};

thread_local GuardedHttpServer::Gate* GuardedHttpServer::Pool::t_gate = nullptr;

// The connection's socket as httplib's stream. Until the end of the head has gone by, every
// read waits at most until the head's deadline and the head is measured; after it, reads wait
// at most the body timeout each.
class GuardedHttpServer::HeadStream : public httplib::Stream {
public:
    HeadStream(socket_t sock, const Limits& limits, Clock::time_point deadline, std::string already)
        : m_sock(sock), m_limits(limits), m_deadline(deadline), m_already(std::move(already))
    {
    }

    // Why the head was refused; empty while it is fine.
    [[nodiscard]] const std::string& refusal() const { return m_refusal; }
    [[nodiscard]] bool headDone() const { return m_headDone; }
    [[nodiscard]] bool hadOrigin() const { return m_hadOrigin; }
    // Whether the stream answered 413 itself.
    [[nodiscard]] bool answered() const { return m_answered; }

    bool is_readable() const override { return m_at < m_already.size() || waitFor(POLLIN); }
    bool is_writable() const override { return waitFor(POLLOUT); }

    ssize_t read(char* ptr, std::size_t size) override
    {
        if (!m_refusal.empty()) return -1;
        ssize_t n;
        if (m_at < m_already.size()) {
            n = ssize_t(std::min(size, m_already.size() - m_at));
            std::memcpy(ptr, m_already.data() + m_at, std::size_t(n));
            m_at += std::size_t(n);
        } else {
            if (!waitFor(POLLIN)) {
                if (!m_headDone) m_refusal = "slow request head";
                return -1;
            }
            do n = ::recv(m_sock, ptr, size, 0);
            while (n < 0 && errno == EINTR);
        }
        if (n <= 0) return n;
        std::size_t body = std::size_t(n);
        if (!m_headDone) {
            const ssize_t measured = measure(ptr, std::size_t(n), body);
            if (measured < 0) return measured;
        }
        m_bodyBytes += body;
        // The framing of a chunked body adds a little to what the routes read.
        if (t_bodyLimit > 0 && m_bodyBytes > t_bodyLimit + t_bodyLimit / 4 + 4096) {
            m_refusal = "body too large";
            answerTooLarge();
            return -1;
        }
        return n;
    }

    ssize_t write(const char* ptr, std::size_t size) override
    {
        // After our own 413 nothing more goes out.
        if (m_answered) return ssize_t(size);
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

    void answerTooLarge()
    {
        static const std::string answer = "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 28\r\nConnection: close\r\n\r\n"
                                          "{\"error\":\"body too large\"}\n";
        std::size_t sent = 0;
        while (sent < answer.size() && waitFor(POLLOUT)) {
            const ssize_t n = ::send(m_sock, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        m_answered = true;
    }

    // Counts the head's bytes and lines in what was just read; returns how much of it
    // httplib may see (all of it, or -1 when the head breaks a limit). `body` is set to the
    // bytes past the head's end.
    ssize_t measure(const char* data, std::size_t n, std::size_t& body)
    {
        body = 0;
        for (std::size_t i = 0; i < n && !m_headDone; ++i) {
            const char c = data[i];
            if (++m_headBytes > m_limits.maxHeadBytes) {
                m_refusal = "request head too large";
                return -1;
            }
            if (c == '\n') {
                if (m_line.empty() || m_line == "\r") {
                    m_headDone = true;
                    body = n - i - 1;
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
    std::string m_already;  // what the gate read before the head was whole
    std::size_t m_at = 0;
    std::size_t m_bodyBytes = 0;
    bool m_answered = false;
};

GuardedHttpServer::GuardedHttpServer(Limits limits, RefusalLog& log) : m_limits(limits), m_log(log)
{
    new_task_queue = [this] { return new Pool(*this); };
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

void GuardedHttpServer::limitBody(std::size_t bytes)
{
    t_bodyLimit = bytes;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    // On httplib's accepting thread: the socket waits for its head at the gate.
    if (Gate* gate = Pool::t_gate) {
        gate->add(sock);
        return true;
    }
    serve(sock, {}, Clock::now());
    return true;
}

void GuardedHttpServer::serve(socket_t sock, std::string head, Clock::time_point acceptedAt)
{
    const int flags = ::fcntl(sock, F_GETFL);
    ::fcntl(sock, F_SETFL, flags & ~O_NONBLOCK);
    HeadStream stream(sock, m_limits, acceptedAt + m_limits.headDeadline, std::move(head));
    bool closed = false;
    t_headHadOrigin = false;
    t_bodyLimit = 0;
    // The head is measured as it is read; the routes learn of an empty Origin through
    // currentHeadHadOrigin(), set once the head is in and before any route runs.
    process_request(stream, true, closed, [&stream](httplib::Request&) { t_headHadOrigin = stream.hadOrigin(); });
    if (!stream.refusal().empty()) m_log.note(stream.refusal(), "connection closed");
    t_headHadOrigin = false;
    t_bodyLimit = 0;
    if (stream.answered()) {
        // The caller is still sending: read a little more of it for a short while, so the
        // close does not reset the connection before the caller has read the answer.
        ::shutdown(sock, SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        std::size_t drained = 0;
        char sink[16384];
        while (drained < (std::size_t(4) << 20) && Clock::now() < until) {
            pollfd p{sock, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
            if (n <= 0) break;
            drained += std::size_t(n);
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

}  // namespace tolveramin::voiced
