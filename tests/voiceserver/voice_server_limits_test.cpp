// The real tolveramin-voiced against local processes that try to tie it up without the
// token: slow request heads, floods of idle and dribbling connections, floods of headers and
// of refused requests, endless bodies, doubled Host headers, samples past full scale. Good
// requests must still be answered and the server must stay small.
#include "support/connection_flood.h"
#include "voiceserver/server_options.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tolveramin::voiced;

namespace {
const QString kProgram = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
const std::string kToken = "0123456789abcdef0123456789abcdef";
using SteadyClock = std::chrono::steady_clock;

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A raw loopback connection.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes) { return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // True when the server has closed the connection (after any answer), waiting at most `ms`.
    bool closedWithin(int ms)
    {
        const auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
        char buffer[4096];
        while (SteadyClock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
            m_answer.append(buffer, std::size_t(n));
        }
        return false;
    }
    // True when a whole answer head has come, waiting at most `ms`.
    bool answeredWithin(int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) m_answer.append(buffer, std::size_t(n));
        }
        return m_answer.find("\r\n\r\n") != std::string::npos;
    }
    const std::string& answer() const { return m_answer; }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::string m_answer;
};

long residentKilobytes(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class VoiceServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = freePort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kTokenEnvironment, QString::fromStdString(kToken));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(logPath());
        m_process.start(kProgram, {"--port", QString::number(m_port), "--base", m_dir.path(), "--quality", "8bit",
                                   "--parent", QString::number(QCoreApplication::applicationPid()), "--first",
                                   "russian", "--ru-engine", "qwen", "--listen-only"});
        ASSERT_TRUE(m_process.waitForStarted(5000));
        for (int i = 0; i < 200; ++i) {
            if (goodRequestAnswered()) return;
            QThread::msleep(25);
        }
        FAIL() << "the server did not answer";
    }
    void TearDown() override
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

    QString logPath() const { return m_dir.path() + QStringLiteral("/server.log"); }
    std::string hostLine() const { return "Host: 127.0.0.1:" + std::to_string(m_port) + "\r\n"; }

    // A caller with the token, waiting at most 1 s to connect and 1 s for the answer.
    bool goodRequestAnswered()
    {
        httplib::Client c("127.0.0.1", m_port);
        c.set_connection_timeout(1, 0);
        c.set_read_timeout(1, 0);
        auto res = c.Get("/health", {{kTokenHeader, kToken}});
        return res && res->status == 200;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

TEST_F(VoiceServerLimitsTest, SlowRequestHeadsDoNotHoldGoodRequestsBack)
{
    // More slow callers than a machine has cores, each sending a byte now and then.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /health HTTP/1.1\r\n");
    }
    int answered = 0;
    for (int round = 0; round < 10; ++round) {
        for (auto& c : slow) c->send("X");
        answered += goodRequestAnswered();
        QThread::msleep(100);
    }
    EXPECT_EQ(answered, 10) << "good requests waited behind slow ones";
    // A head that never ends is given up on (well within a minute), and the connection is closed.
    int closed = 0;
    for (auto& c : slow) closed += c->closedWithin(15000);
    EXPECT_EQ(closed, int(slow.size()));
}

// Idle and dribbling connections are far more than the server has workers, and are opened
// again as soon as the server closes them: every request of the program is still answered.
TEST_F(VoiceServerLimitsTest, AFloodOfIdleAndDribblingConnectionsKeepsNoGoodRequestOut)
{
    ASSERT_TRUE(tolveramin::testing::allowOpenFiles(2048));
    tolveramin::testing::ConnectionFlood flood({.port = m_port, .headStart = "GET /health HTTP/1.1\r\n"});
    ASSERT_GE(flood.openNow(), 350) << "the flood could not open its connections";
    // Asked on until the server has closed the whole flood a few times over, so the requests
    // meet it while its connections are timed out, closed for room and opened again.
    int answered = 0;
    int asked = 0;
    const auto end = SteadyClock::now() + std::chrono::seconds(90);
    while (asked < 50000 && SteadyClock::now() < end && (asked < 40 || flood.opened() < 1000)) {
        httplib::Client c("127.0.0.1", m_port);
        c.set_connection_timeout(15, 0);  // generous: the machine is busy; the 2 s goal is the bench's
        c.set_read_timeout(15, 0);
        auto res = c.Get("/health", {{kTokenHeader, kToken}});
        answered += res && res->status == 200;
        ++asked;
    }
    EXPECT_EQ(answered, asked);
    EXPECT_GE(flood.opened(), 1000) << "the server did not close the flood's connections";
}

TEST_F(VoiceServerLimitsTest, HeaderFloodsAreCutOffAndTheServerStaysSmall)
{
    const long before = residentKilobytes(m_process.processId());
    ASSERT_GT(before, 0);
    // Many short headers, then one endless header line; each stops at its limit.
    for (const bool longLine : {false, true}) {
        RawConnection flood(m_port);
        ASSERT_TRUE(flood.connected());
        flood.send("GET /health HTTP/1.1\r\n" + hostLine());
        std::string chunk;
        if (longLine) {
            chunk = "X-Long: " + std::string(64 * 1024, 'a');
        } else {
            for (int i = 0; i < 1000; ++i) chunk += "X-H" + std::to_string(i) + ": v\r\n";
        }
        const auto end = SteadyClock::now() + std::chrono::seconds(10);
        std::size_t sent = 0;
        while (sent < (std::size_t(256) << 20) && SteadyClock::now() < end && flood.send(chunk)) {
            sent += chunk.size();
            if (longLine) chunk.assign(64 * 1024, 'a');
        }
        EXPECT_LT(sent, std::size_t(256) << 20) << (longLine ? "one long line" : "many headers") << " was read on and on";
        EXPECT_TRUE(flood.closedWithin(5000));
        EXPECT_TRUE(goodRequestAnswered());
    }
    const long after = residentKilobytes(m_process.processId());
    EXPECT_LT(after - before, 64 * 1024) << "the server grew from " << before << " kB to " << after << " kB";
}

// A chunked body has no length to refuse up front: it is cut off as it arrives, long before
// a gigabyte, and the server does not grow with it. The body is made as it is sent.
TEST_F(VoiceServerLimitsTest, AnEndlessChunkedBodyIsRefusedAsItArrives)
{
    const long before = residentKilobytes(m_process.processId());
    ASSERT_GT(before, 0);
    RawConnection big(m_port);
    ASSERT_TRUE(big.connected());
    ASSERT_TRUE(big.send("POST /speak HTTP/1.1\r\n" + hostLine() + kTokenHeader + ": " + kToken
                         + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    const std::size_t gigabyte = std::size_t(1) << 30;
    const auto end = SteadyClock::now() + std::chrono::seconds(60);
    std::size_t sent = 0;
    while (sent < gigabyte && SteadyClock::now() < end && big.send(chunk) && !big.answeredWithin(0)) sent += 0x10000;
    EXPECT_LT(sent, gigabyte / 64) << "the body was read on and on";
    EXPECT_TRUE(big.closedWithin(10000));
    EXPECT_EQ(big.answer().substr(0, 12), "HTTP/1.1 413") << big.answer().substr(0, 80);
    const long after = residentKilobytes(m_process.processId());
    EXPECT_LT(after - before, 20 * 1024) << "the server grew from " << before << " kB to " << after << " kB";
    EXPECT_TRUE(goodRequestAnswered());
}

// A second Host header, ours first or last, could make the guard read one name and a proxy
// or a rebinding page another: refused outright.
TEST_F(VoiceServerLimitsTest, ADoubledHostIsRefused)
{
    const std::string ours = "127.0.0.1:" + std::to_string(m_port);
    struct Case {
        const char* what;
        std::vector<std::string> hosts;
        int status;
    };
    const std::vector<Case> cases{
        {"ours alone", {ours}, 200},
        {"ours, then another", {ours, "evil.example:80"}, 400},
        {"another, then ours", {"evil.example:80", ours}, 400},
        {"ours twice", {ours, ours}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.connected());
        std::string head = "GET /health HTTP/1.1\r\n";
        for (const std::string& host : c.hosts) head += "Host: " + host + "\r\n";
        ASSERT_TRUE(conn.send(head + kTokenHeader + ": " + kToken + "\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(conn.closedWithin(10000));
        EXPECT_EQ(conn.answer().substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << conn.answer().substr(0, 80);
    }
}

// Samples far past full scale (a careless caller's raw floats) are clamped: the answers hold
// numbers, never a NaN turned into null.
TEST_F(VoiceServerLimitsTest, SamplesPastFullScaleGiveNumbersNotNull)
{
    struct Case {
        const char* what;
        std::function<float(int)> sample;
    };
    const float huge = 1.8e19f;
    const std::vector<Case> cases{
        {"all huge", [&](int) { return huge; }},
        {"huge, both signs", [&](int i) { return i % 2 ? huge : -huge; }},
        {"the largest float", [](int i) { return i % 3 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max(); }},
        {"not numbers among huge ones", [&](int i) {
             return i % 5 == 0 ? std::numeric_limits<float>::quiet_NaN() : i % 5 == 1 ? std::numeric_limits<float>::infinity() : huge;
         }},
        {"a tone", [](int i) { return 0.5f * std::sin(float(i) * 0.1f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body(16000 * 4, '\0');
        for (int i = 0; i < 16000; ++i) {
            const float v = c.sample(i);
            std::memcpy(body.data() + std::size_t(i) * 4, &v, 4);
        }
        httplib::Client client("127.0.0.1", m_port);
        client.set_read_timeout(30, 0);
        for (const auto& [path, headers] : std::vector<std::pair<std::string, httplib::Headers>>{
                 {"/vad", {{kTokenHeader, kToken}}},
                 {"/listen", {{kTokenHeader, kToken}, {"X-Engine", "none"}, {"X-Embed", "1"}}}}) {
            auto res = client.Post(path.c_str(), headers, body, "application/octet-stream");
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 200) << path << " " << res->body;
            EXPECT_EQ(res->body.find("null"), std::string::npos) << path << " " << res->body.substr(0, 200);
        }
    }
}

TEST_F(VoiceServerLimitsTest, RefusedRequestsAreLoggedOncePerKindAndSecondAndEscaped)
{
    const auto end = SteadyClock::now() + std::chrono::seconds(20);
    int sent = 0;
    httplib::Client c("127.0.0.1", m_port);
    c.set_read_timeout(1, 0);
    const std::string forged = "/health%0a2026-01-01 00:00:00 +0000 FORGED" + std::string(2000, 'p');
    for (; sent < 1000 && SteadyClock::now() < end; ++sent) {
        auto res = c.Get(forged);  // no token
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 401);
    }
    EXPECT_TRUE(goodRequestAnswered());
    QThread::msleep(50);
    const qint64 size = QFileInfo(logPath()).size();
    EXPECT_LT(size, 64 * 1024) << sent << " refused requests grew the log to " << size << " bytes";
    QFile log(logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    for (const QByteArray& line : log.readAll().split('\n'))
        EXPECT_FALSE(line.startsWith("2026-01-01")) << "a forged line: " << line.left(80).toStdString();
}

}  // namespace
