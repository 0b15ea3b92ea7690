#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolveramin {

// The network side of the console link watch: the console's own device discovery over UDP
// and ICMP echoes. Every call blocks for at most about 1.3 s and answers none on any socket
// failure; callers run them off the main thread.
class PS5Probe {
public:
    struct Reply {
        QString ip;                   // the answering console, IPv4 dotted
        std::optional<QString> name;  // its host name, when it gave one
        double ms = 0;                // from the request to this answer
        bool awake = true;            // false: answered from rest mode
        friend bool operator==(const Reply&, const Reply&) = default;
    };

    virtual ~PS5Probe() = default;
    // Discovery to `target`, or to every broadcast address when none is given.
    [[nodiscard]] virtual std::optional<Reply> probe(const std::optional<QString>& target) = 0;
    // One echo; the round trip in milliseconds.
    [[nodiscard]] virtual std::optional<double> ping(const QString& address, std::uint16_t sequence) = 0;
    [[nodiscard]] virtual QStringList broadcastAddresses() = 0;
};

// The packets, apart from the sockets so that they can be checked byte for byte.
namespace ps5 {

inline constexpr std::uint16_t kDiscoveryPort = 9302;
inline constexpr double kReceiveWindowSeconds = 1.3;

// "SRCH * HTTP/1.1\ndevice-discovery-protocol-version:00030010\n", 59 bytes.
[[nodiscard]] QByteArray discoveryRequest();

// What a discovery answer says, or none when the datagram is not one ("HTTP/1.1" first).
struct DiscoveryAnswer {
    std::optional<QString> name;
    bool awake = true;
};
[[nodiscard]] std::optional<DiscoveryAnswer> readDiscoveryAnswer(const QByteArray& datagram);

// RFC 1071: 16-bit big-endian words with end-around carry, an odd last byte padded with zero,
// the sum complemented.
[[nodiscard]] std::uint16_t internetChecksum(const QByteArray& bytes);

// Type 8, code 0, checksum, identifier, sequence, then "TOLVERAMIN-ps5": 22 bytes.
[[nodiscard]] QByteArray echoRequest(std::uint16_t identifier, std::uint16_t sequence);

// Whether a received datagram is the echo reply to `sequence`: an IPv4 header in front is
// skipped, at least 8 bytes of ICMP must follow, type 0, the same sequence number.
[[nodiscard]] bool isEchoReply(const QByteArray& datagram, std::uint16_t sequence);

}  // namespace ps5

}  // namespace tolveramin
