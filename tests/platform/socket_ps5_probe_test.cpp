// The console probe's packets byte for byte, and its sockets against a fake console on
// 127.0.0.1 (nothing is ever sent to another address: the broadcast list is injected).
#include "platform/linux/socket_ps5_probe.h"

#include "fakes/fake_console.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace tolveramin {
namespace {

TEST(PS5PacketsTest, DiscoveryRequestIsThe59BytesWithBareLineFeeds)
{
    const QByteArray request = ps5::discoveryRequest();
    // The first line takes 16 bytes and the second 43, each counting a single line feed. Carriage
    // returns would make it 61.
    EXPECT_EQ(request.size(), 59);
    EXPECT_EQ(request, QByteArray("SRCH * HTTP/1.1\ndevice-discovery-protocol-version:00030010\n"));
    EXPECT_FALSE(request.contains('\r'));
}

TEST(PS5PacketsTest, EchoRequestCarriesIdSequencePayloadAndAChecksumThatVerifies)
{
    const QByteArray echo = ps5::echoRequest(0x1234, 0xABCD);
    // 8 bytes of ICMP header plus the 14 bytes of the payload text.
    ASSERT_EQ(echo.size(), 22);
    EXPECT_EQ(echo.left(2), QByteArray::fromHex("0800"));
    // Identifier and sequence follow each other in network byte order at offsets 4 to 7. Bytes 2
    // and 3 hold the checksum, which is covered by the zero sum below.
    EXPECT_EQ(echo.mid(4, 4), QByteArray::fromHex("1234abcd"));
    EXPECT_EQ(echo.mid(8), QByteArray("TOLVERAMIN-ps5"));
    // A message with its own checksum in place sums to zero.
    EXPECT_EQ(ps5::internetChecksum(echo), 0);
}

TEST(PS5PacketsTest, InternetChecksumCases)
{
    struct Case {
        const char* hex;
        std::uint16_t sum;
    };
    // The result is the complement of the 16-bit one's-complement sum, so no data gives 0xFFFF. In
    // the second case the words add up to 0x2DDF0; folding the carry back in gives 0xDDF2, whose
    // complement is 0x220D. The lone ff counts as the word 0xFF00.
    const Case cases[] = {
        {"", 0xFFFF},
        {"0001f203f4f5f6f7", 0x220D},  // RFC 1071's example words, complemented
        {"ff", 0x00FF},                // an odd byte is padded with zero
        {"ffffffff", 0x0000},
    };
    for (const Case& c : cases) EXPECT_EQ(ps5::internetChecksum(QByteArray::fromHex(c.hex)), c.sum) << c.hex;
}

TEST(PS5PacketsTest, EchoReplyIsMatchedBySequenceWithOrWithoutAnIpHeader)
{
    // Only the type byte is changed afterwards, so the checksum no longer fits the message: the
    // match must not depend on it. The identifier 7 is not passed to the matcher either; a Linux
    // ping socket puts its own identifier into the header.
    QByteArray reply = ps5::echoRequest(7, 300);
    reply[0] = 0;  // echo reply
    EXPECT_TRUE(ps5::isEchoReply(reply, 300));
    EXPECT_FALSE(ps5::isEchoReply(reply, 301));
    QByteArray withHeader = QByteArray(20, '\0') + reply;
    // The low four bits count 32-bit words, so 5 means the ICMP message starts at byte 20.
    withHeader[0] = 0x45;  // IPv4, 5 words of header
    EXPECT_TRUE(ps5::isEchoReply(withHeader, 300));
    QByteArray request = ps5::echoRequest(7, 300);  // type 8: our own request looped back
    EXPECT_FALSE(ps5::isEchoReply(request, 300));
    // One byte short of a full ICMP header, which cuts the sequence number in half.
    EXPECT_FALSE(ps5::isEchoReply(reply.left(7), 300));
}

TEST(PS5PacketsTest, DiscoveryAnswerGivesNameAndRestState)
{
    struct Case {
        QByteArray datagram;
        bool answer;
        std::optional<QString> name;
        // Compared only when an answer is expected; for rejected datagrams the value has no
        // effect.
        bool awake;
    };
    // Lines may end in LF or CRLF, blanks and tabs around the name are dropped, and the last
    // host-name wins. Status 620 means resting, a missing name still leaves a valid answer, and
    // the status line must begin at the very first byte.
    const Case cases[] = {
        {"HTTP/1.1 200 Ok\nhost-name: \tLiving Room\t \nhost-type:PS5\n", true, QStringLiteral("Living Room"), true},
        {"HTTP/1.1 620 Server Standby\r\nhost-name:A\r\nhost-name:B\r\n", true, QStringLiteral("B"), false},
        {"HTTP/1.1 200 Ok\n", true, std::nullopt, true},
        {"SRCH * HTTP/1.1\n", false, std::nullopt, true},
        {" HTTP/1.1 200 Ok\n", false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const std::optional<ps5::DiscoveryAnswer> answer = ps5::readDiscoveryAnswer(c.datagram);
        ASSERT_EQ(answer.has_value(), c.answer) << c.datagram.constData();
        if (!answer) continue;
        EXPECT_EQ(answer->name, c.name) << c.datagram.constData();
        EXPECT_EQ(answer->awake, c.awake) << c.datagram.constData();
    }
}

// The probe gets just the port number, so the console has to stay alive for as long as answers are
// expected.
SocketPS5Probe probeFor(const FakeConsole& console)
{
    SocketPS5Probe::Options options;
    options.discoveryPort = console.port();
    options.broadcastTargets = QStringList{QStringLiteral("127.0.0.1")};
    return SocketPS5Probe(options);
}

TEST(SocketPS5ProbeTest, FindsTheConsoleByTheInjectedBroadcastListAndByItsAddress)
{
    FakeConsole console("PS5-TEST");
    SocketPS5Probe probe = probeFor(console);
    // Without a target the request goes to the injected broadcast list, with one to that address.
    for (const std::optional<QString>& target : {std::optional<QString>(), std::optional<QString>(u"127.0.0.1"_qs)}) {
        const std::optional<PS5Probe::Reply> reply = probe.probe(target);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->ip, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(reply->name, QStringLiteral("PS5-TEST"));
        EXPECT_TRUE(reply->awake);
        EXPECT_GE(reply->ms, 0.0);
    }
    // The same probe must ask again: a remembered first reply would still say awake.
    console.awake = false;
    const std::optional<PS5Probe::Reply> resting = probe.probe(std::nullopt);
    ASSERT_TRUE(resting.has_value());
    EXPECT_FALSE(resting->awake);
}

TEST(SocketPS5ProbeTest, AnAnswerFromAnotherSocketIsIgnoredAndSilenceIsNone)
{
    FakeConsole console;
    SocketPS5Probe probe = probeFor(console);
    console.foreignFirst = true;
    const std::optional<PS5Probe::Reply> reply = probe.probe(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(reply.has_value());  // the stranger's answer came first and was passed over
    EXPECT_EQ(reply->name, QStringLiteral("PS5-FAKE"));

    console.answering = false;
    EXPECT_FALSE(probe.probe(std::nullopt).has_value());
    // One request for each of the two probes: the unanswered one counts too, and waiting in
    // silence does not send another.
    EXPECT_EQ(console.requests(), 2);
}

TEST(SocketPS5ProbeTest, TheEnvironmentTargetIsTakenOnlyForLoopback)
{
    QTemporaryDir dir;
    // Lookups under the user's data directory now land in an empty temporary one, so files already
    // on the machine cannot affect the options.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    struct Case {
        const char* value;
        bool taken;
    };
    // Only a loopback address together with a port is accepted. A LAN address, a missing port, a
    // host name and an empty value are each refused.
    const Case cases[] = {{"127.0.0.1:19302", true}, {"192.168.1.20:9302", false}, {"127.0.0.1", false},
                          {"example.org:9302", false}, {"", false}};
    for (const Case& c : cases) {
        qputenv("TOLVERAMIN_CONSOLE_TARGET", c.value);
        const SocketPS5Probe::Options options = SocketPS5Probe::fromEnvironment();
        EXPECT_EQ(options.broadcastTargets.has_value(), c.taken) << c.value;
        if (c.taken) {
            EXPECT_EQ(options.discoveryPort, 19302);
            EXPECT_FALSE(options.echoes);
        } else {
            // A refused value must leave nothing behind, not even its port.
            EXPECT_EQ(options.discoveryPort, ps5::kDiscoveryPort);
        }
    }
    // The environment belongs to the whole process, so the variable would otherwise reach tests
    // that run later.
    qunsetenv("TOLVERAMIN_CONSOLE_TARGET");
}

TEST(SocketPS5ProbeTest, BroadcastAddressesAreNeverEmpty)
{
    // Default options make this depend on the machine's own network, so the checks hold for
    // whatever list comes back. It only asks for the addresses and probes none.
    SocketPS5Probe probe;
    const QStringList addresses = probe.broadcastAddresses();
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_FALSE(addresses.contains(QStringLiteral("0.0.0.0")));
    // A set drops duplicates, so equal sizes mean that no address is listed twice.
    EXPECT_EQ(addresses.size(), QSet<QString>(addresses.cbegin(), addresses.cend()).size());
}

TEST(SocketPS5ProbeTest, EchoToLoopbackWhereThePingSocketIsAllowed)
{
    // Opened only to learn whether the kernel permits it for this user, and closed at once. A
    // refusal is a system setting, so the test is skipped instead of failing.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) GTEST_SKIP() << "this system allows no unprivileged ping socket (net.ipv4.ping_group_range)";
    ::close(fd);
    SocketPS5Probe probe;
    const std::optional<double> ms = probe.ping(QStringLiteral("127.0.0.1"), 65535);
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, 0.0);
}

}  // namespace
}  // namespace tolveramin
