/*
 * Plays a console that answers discovery datagrams on a loopback UDP port. The constructor opens
 * two sockets and starts a thread, which answers each search request with a status text until the
 * destructor stops it. The second socket exists only to send the same answer from another port.
 */
#include "fakes/fake_console.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolveramin {

namespace {

// Returns a bound descriptor that the caller must close, or -1; the port is written only on
// success.
int loopbackSocket(std::uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname() then reads back.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (port) *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

FakeConsole::FakeConsole(QByteArray hostName) : m_hostName(std::move(hostName))
{
    m_fd = loopbackSocket(&m_port);
    m_foreign = loopbackSocket(nullptr);
    // Started last, because serve() uses the sockets opened above.
    m_thread = std::thread([this] { serve(); });
}

FakeConsole::~FakeConsole()
{
    m_stop = true;
    // Joined before the sockets close, so the loop never polls a closed descriptor; it notices the
    // flag within about 50 ms when idle.
    m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
    if (m_foreign >= 0) ::close(m_foreign);
}

void FakeConsole::serve()
{
    char buffer[2048];
    while (!m_stop) {
        // poll() ignores a negative descriptor, so if the socket failed to open the loop just
        // idles until stopped.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) continue;
        // Counted before the checks below, so a request left unanswered still counts.
        if (QByteArray(buffer, int(n)).startsWith("SRCH * HTTP/1.1")) ++m_requests;
        else continue;
        // Only loopback peers are answered.
        if ((ntohl(from.sin_addr.s_addr) >> 24) != 127 || !answering) continue;
        const QByteArray status = awake ? "HTTP/1.1 200 Ok\n" : "HTTP/1.1 620 Server Standby\n";
        const QByteArray answer = status + "host-id:0123456789AB\nhost-type:PS5\nhost-name:" + m_hostName
                                  + "\nhost-request-port:997\n";
        // The client first sees a reply from the wrong port, then the genuine one.
        if (foreignFirst)
            ::sendto(m_foreign, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<const sockaddr*>(&from),
                     length);
        ::sendto(m_fd, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<const sockaddr*>(&from), length);
    }
}

}  // namespace tolveramin
