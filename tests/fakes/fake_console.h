#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <thread>

namespace tolveramin {

// A PlayStation console's device discovery on 127.0.0.1, on a free UDP port: every
// "SRCH * HTTP/1.1" request gets a "HTTP/1.1 200 Ok" answer with the host name (or 620 from
// rest mode) while `answering` is set. `foreignFirst`: a second socket answers first, as a
// stranger on the network would. Only ever sends to the address a request came from.
class FakeConsole {
public:
    explicit FakeConsole(QByteArray hostName = "PS5-FAKE");
    ~FakeConsole();
    FakeConsole(const FakeConsole&) = delete;
    FakeConsole& operator=(const FakeConsole&) = delete;

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    [[nodiscard]] int requests() const { return m_requests.load(); }

    std::atomic<bool> answering{true};
    std::atomic<bool> awake{true};
    std::atomic<bool> foreignFirst{false};

private:
    void serve();

    QByteArray m_hostName;
    int m_fd = -1;
    int m_foreign = -1;
    std::uint16_t m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace tolveramin
