/*
 * Builds and reads the raw bytes of console discovery and ICMP echo without touching a socket. The
 * functions hold no state: a caller sends what discoveryRequest() or echoRequest() returns and
 * passes received datagrams to the matching reader, which rejects foreign ones.
 */
#include "platform/ps5_probe.h"

#include <QRegularExpression>

namespace tolveramin::ps5 {

QByteArray discoveryRequest()
{
    return QByteArrayLiteral("SRCH * HTTP/1.1\ndevice-discovery-protocol-version:00030010\n");
}

std::optional<DiscoveryAnswer> readDiscoveryAnswer(const QByteArray& datagram)
{
    // Invalid sequences become replacement characters, as a lenient UTF-8 reading does.
    const QString text = QString::fromUtf8(datagram);
    if (!text.startsWith(QStringLiteral("HTTP/1.1"))) return std::nullopt;
    DiscoveryAnswer answer;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}\\x0B\\x0C\\x85]")),
                                         Qt::SkipEmptyParts);
    const QString prefix = QStringLiteral("host-name:");
    for (const QString& line : lines) {
        if (!line.startsWith(prefix)) continue;
        QString value = line.mid(prefix.size());
        qsizetype from = 0, to = value.size();
        while (from < to && (value[from] == u' ' || value[from] == u'\t')) ++from;
        while (to > from && (value[to - 1] == u' ' || value[to - 1] == u'\t')) --to;
        // The name is trimmed of spaces and tabs only; if several host-name lines occur, the last
        // one wins.
        answer.name = value.mid(from, to - from);
    }
    answer.awake = text.contains(QStringLiteral(" 200 "));
    return answer;
}

std::uint16_t internetChecksum(const QByteArray& bytes)
{
    // The 32-bit sum collects carries above bit 15, which are folded back at the end: 0xFFFF +
    // 0x0002 = 0x10001 folds to 0x0002, and the complement is 0xFFFD.
    std::uint32_t sum = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i + 1 < n; i += 2) sum += std::uint32_t(data[i]) << 8 | data[i + 1];
    if (n % 2) sum += std::uint32_t(data[n - 1]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum & 0xFFFF);
}

QByteArray echoRequest(std::uint16_t identifier, std::uint16_t sequence)
{
    QByteArray packet(8, '\0');
    packet[0] = 8;
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet += QByteArrayLiteral("TOLVERAMIN-ps5");
    // The checksum covers the whole packet while its own field, bytes 2 and 3, is still zero; it
    // must therefore be computed last and stored afterwards.
    const std::uint16_t sum = internetChecksum(packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);
    return packet;
}

bool isEchoReply(const QByteArray& datagram, std::uint16_t sequence)
{
    qsizetype start = 0;
    // The low nibble counts the IPv4 header in 4-byte words: 0x45 means version 4 and 5 * 4 = 20
    // bytes to skip. A bare echo reply begins with type 0, so its high nibble is never 4.
    if (!datagram.isEmpty() && (std::uint8_t(datagram[0]) >> 4) == 4) start = (std::uint8_t(datagram[0]) & 0x0F) * 4;
    // This also guards the reads below, which index up to start + 7, and covers an empty datagram
    // or a header length beyond the data.
    if (datagram.size() - start < 8) return false;
    const auto at = [&](qsizetype i) { return std::uint8_t(datagram[start + i]); };
    if (at(0) != 0) return false;
    return (std::uint16_t(at(6)) << 8 | at(7)) == sequence;
}

}  // namespace tolveramin::ps5
