// The real tolveramin-voiced against local processes that try to tie it up without the
// token: slow request heads, floods of headers, floods of refused requests. Good requests
// must still be answered (each client waits at most 1 s) and the server must stay small.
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

TEST_F(VoiceServerLimitsTest, MoreConnectionsThanAllowedAreClosedAndTheServerStillAnswers)
{
    std::vector<std::unique_ptr<RawConnection>> many;
    for (int i = 0; i < 120; ++i) {
        many.push_back(std::make_unique<RawConnection>(m_port));
        many.back()->send("GET /health HTTP/1.1\r\n");
    }
    // The ones past the bound are closed at once, not queued.
    int closedAtOnce = 0;
    for (auto& c : many) closedAtOnce += c->closedWithin(20);
    EXPECT_GT(closedAtOnce, 0);
    many.clear();
    bool answered = false;
    for (int i = 0; i < 20 && !answered; ++i) {
        answered = goodRequestAnswered();
        if (!answered) QThread::msleep(100);
    }
    EXPECT_TRUE(answered);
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
