#include "platform/linux/socket_ps5_probe.h"

#include "core/diagnostics.h"

#include <QUrl>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace tolveramin {

namespace {

using SteadyClock = std::chrono::steady_clock;

class Socket {
public:
    Socket(int domain, int type, int protocol) : m_fd(::socket(domain, type | SOCK_CLOEXEC, protocol)) {}
    ~Socket()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

std::optional<sockaddr_in> ipv4(const QString& address, std::uint16_t port)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &out.sin_addr) != 1) return std::nullopt;
    return out;
}

QString dotted(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, text, sizeof text)) return {};
    return QString::fromLatin1(text);
}

void setReceiveTimeout(int fd, double seconds)
{
    timeval tv{};
    tv.tv_sec = long(seconds);
    tv.tv_usec = long((seconds - double(tv.tv_sec)) * 1e6);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

double millisecondsSince(SteadyClock::time_point from)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - from).count();
}

bool windowOpen(SteadyClock::time_point sent)
{
    return millisecondsSince(sent) < ps5::kReceiveWindowSeconds * 1000.0;
}

}  // namespace

SocketPS5Probe::Options SocketPS5Probe::fromEnvironment()
{
    Options options;
    const QString value = qEnvironmentVariable("TOLVERAMIN_CONSOLE_TARGET");
    if (value.isEmpty()) return options;
    const QUrl url(QStringLiteral("udp://") + value);
    const std::optional<sockaddr_in> host = url.isValid() ? ipv4(url.host(), 0) : std::nullopt;
    const bool loopback = host && (ntohl(host->sin_addr.s_addr) >> 24) == 127;
    if (!loopback || url.port() <= 0) {
        Diagnostics::write(QStringLiteral("ps5: TOLVERAMIN_CONSOLE_TARGET ignored (loopback IPv4 address and port only)"));
        return options;
    }
    options.discoveryPort = std::uint16_t(url.port());
    options.broadcastTargets = QStringList{dotted(host->sin_addr)};
    options.echoes = false;
    return options;
}

std::optional<PS5Probe::Reply> SocketPS5Probe::probe(const std::optional<QString>& target)
{
    Socket socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (!socket.valid()) return std::nullopt;
    const int yes = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    setReceiveTimeout(socket.fd(), 1.2);

    const QStringList targets = target ? QStringList{*target} : broadcastAddresses();
    const QByteArray request = ps5::discoveryRequest();
    qint64 sentBytes = 0;
    for (const QString& address : targets) {
        const std::optional<sockaddr_in> to = ipv4(address, m_options.discoveryPort);
        if (!to) continue;
        const ssize_t n = ::sendto(socket.fd(), request.constData(), size_t(request.size()), 0,
                                   reinterpret_cast<const sockaddr*>(&*to), sizeof *to);
        if (n > 0) sentBytes += n;
    }
    if (sentBytes < 1) return std::nullopt;
    const auto sent = SteadyClock::now();

    // The answer comes from the console's discovery port and, when the console was asked by
    // its address, from that address: anyone else on the network could otherwise pose as it.
    const std::optional<sockaddr_in> expected = target ? ipv4(*target, m_options.discoveryPort) : std::nullopt;
    QByteArray buffer(2048, '\0');
    while (windowOpen(sent)) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(socket.fd(), buffer.data(), size_t(buffer.size()), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) break;  // time-out or error
        if (from.sin_port != htons(m_options.discoveryPort)) continue;
        if (expected && from.sin_addr.s_addr != expected->sin_addr.s_addr) continue;
        const std::optional<ps5::DiscoveryAnswer> answer = ps5::readDiscoveryAnswer(buffer.left(n));
        if (!answer) continue;
        return Reply{dotted(from.sin_addr), answer->name, millisecondsSince(sent), answer->awake};
    }
    return std::nullopt;
}

std::optional<double> SocketPS5Probe::ping(const QString& address, std::uint16_t sequence)
{
    if (!m_options.echoes) return std::nullopt;
    Socket socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (!socket.valid()) return std::nullopt;
    setReceiveTimeout(socket.fd(), 1.2);
    const std::optional<sockaddr_in> to = ipv4(address, 0);
    if (!to) return std::nullopt;
    const QByteArray request = ps5::echoRequest(std::uint16_t(::getpid() & 0xFFFF), sequence);
    if (::sendto(socket.fd(), request.constData(), size_t(request.size()), 0, reinterpret_cast<const sockaddr*>(&*to),
                 sizeof *to) <= 0)
        return std::nullopt;
    const auto sent = SteadyClock::now();

    QByteArray buffer(512, '\0');
    while (windowOpen(sent)) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(socket.fd(), buffer.data(), size_t(buffer.size()), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) break;
        // Only the pinged address answers for itself.
        if (from.sin_addr.s_addr != to->sin_addr.s_addr) continue;
        if (ps5::isEchoReply(buffer.left(n), sequence)) return millisecondsSince(sent);
    }
    return std::nullopt;
}

QStringList SocketPS5Probe::broadcastAddresses()
{
    if (m_options.broadcastTargets) return *m_options.broadcastTargets;
    QStringList out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            const unsigned flags = i->ifa_flags;
            if (!(flags & IFF_UP) || !(flags & IFF_BROADCAST) || (flags & IFF_LOOPBACK)) continue;
            if (!i->ifa_broadaddr) continue;
            const QString address = dotted(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr);
            if (address.isEmpty() || address == QStringLiteral("0.0.0.0") || out.contains(address)) continue;
            out << address;
        }
        ::freeifaddrs(list);
    }
    if (out.isEmpty()) out << QStringLiteral("255.255.255.255");
    return out;
}

}  // namespace tolveramin
