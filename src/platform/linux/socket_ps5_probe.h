#pragma once

#include "platform/ps5_probe.h"

namespace tolveramin {

// PS5Probe on POSIX sockets: a UDP datagram socket for discovery, an unprivileged ICMP
// datagram socket ("ping socket") for echoes where the system allows one
// (net.ipv4.ping_group_range); where it does not, echoes answer none and the watch takes the
// discovery time instead.
class SocketPS5Probe final : public PS5Probe {
public:
    struct Options {
        std::uint16_t discoveryPort = ps5::kDiscoveryPort;
        // In place of the interfaces' broadcast addresses (tests: one loopback address).
        std::optional<QStringList> broadcastTargets;
        // Echoes at all. A console that stands in on loopback has the machine itself answer
        // its echoes, so there they are left out and the discovery times count.
        bool echoes = true;
    };

    SocketPS5Probe() = default;
    explicit SocketPS5Probe(Options options) : m_options(std::move(options)) {}

    // TOLVERAMIN_CONSOLE_TARGET=127.0.0.1:PORT (loopback only) sends discovery there instead of
    // the broadcast addresses, without echoes; any other value is ignored with a log line.
    static Options fromEnvironment();

    std::optional<Reply> probe(const std::optional<QString>& target) override;
    std::optional<double> ping(const QString& address, std::uint16_t sequence) override;
    QStringList broadcastAddresses() override;

private:
    Options m_options;
};

}  // namespace tolveramin
