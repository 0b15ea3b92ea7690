// The caption endpoint over real loopback sockets: the parser, the router, the guards and
// the limits, each as a client that speaks raw bytes sees them.
#include "video/browser_captions.h"

#include "core/diagnostics.h"
#include "fakes/fake_desktop_services.h"
#include "support/browser_caption_post.h"
#include "support/connection_flood.h"

#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The endpoint's options, request() and the hand-written heads all use this one token. The "wrong
// token" case differs from it in the last character only, so comparing just a prefix would not
// pass the test.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

// What a client got back: nothing (closed without an answer) or one answer.
struct Reply {
    // Stays false when the connection closed before a blank line ended the head; head and body are
    // then empty and the status is 0, which no answer has.
    bool answered = false;
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Waits for `done` with the event loop running, at most `seconds` (a bound against a hang,
// not a measure).
template <typename Done>
void spinUntil(Done done, int seconds = 10)
{
    // The test's clients and the endpoint share this thread, so waiting has to run an event loop
    // or neither would move. The timer asks every 2 ms. Nothing is returned on a timeout, so the
    // caller checks the condition again afterwards.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] { if (done()) loop.quit(); });
    tick.start(2);
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    // A condition that already holds returns here at once. The timers end with the locals they
    // belong to, so `done` is not asked again after the return.
    if (!done()) loop.exec();
}

// The signal handlers hold `this`, so a client must stay where it was built; a list of clients
// keeps them behind unique_ptr. Good for one request: the endpoint closes the connection after its
// answer, and that close is what waitForReply waits for.
struct Client {
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

    explicit Client(quint16 port, const QHostAddress& address = QHostAddress::LocalHost)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        socket.connectToHost(address, port);
        spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; });
    }
    // Each piece arrives on its own: the endpoint reads between them.
    void send(const QList<QByteArray>& pieces)
    {
        // flush hands the piece to the socket now, and the 15 ms wait runs the event loop, so the
        // endpoint has its chance to read before the next piece. Without the wait the pieces could
        // arrive as one block.
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            socket.flush();
            QTest::qWait(15);
        }
    }
    // The write side only: the endpoint sees the end of the request.
    void finishSending() { ::shutdown(int(socket.socketDescriptor()), SHUT_WR); }
    Reply waitForReply()
    {
        spinUntil([this] { return closed; });
        received += socket.readAll();
        Reply reply;
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0) return reply;
        reply.answered = true;
        reply.head = received.first(end);
        reply.body = received.mid(end + 4);
        // After the 9 characters of "HTTP/1.1 " come the three digits of the status, as in
        // "HTTP/1.1 204".
        reply.status = reply.head.mid(9, 3).toInt();
        return reply;
    }
};

class BrowserCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // Set before the endpoint is made: the stored token is looked up below this directory, so
        // the tests read and write it in the temporary one and not in the user's own.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        make({});
    }

    // Replaces the endpoint by one with the caller's limits; port, token, folder and desktop are
    // overwritten whatever the caller gave. The new endpoint may have another port, so requests
    // must be built after the last call. onTranslate is left unset. The ASSERT at the end leaves
    // only this function, not the test that called it.
    void make(BrowserCaptions::Options options)
    {
        m_endpoint.reset();
        options.port = 0;  // any free port: tests run side by side, and beside a running program
        options.token = QString::fromLatin1(kToken);
        options.folder = m_data.filePath(u"ext"_s);
        options.desktop = &m_desktop;
        m_endpoint = std::make_unique<BrowserCaptions>(options);
        m_endpoint->onCaption = [this](const QString& text) { m_captions << text; };
        m_endpoint->start();
        ASSERT_TRUE(m_endpoint->listening());
    }

    [[nodiscard]] quint16 port() const { return m_endpoint->port(); }
    [[nodiscard]] QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port()); }

    // A request as the extension sends it; `headers` replace or add lines ("Name: value"),
    // a line "-Name" leaves that header out.
    [[nodiscard]] QByteArray request(const QByteArray& path, const QByteArray& body,
                                     const QList<QByteArray>& headers = {}, const QByteArray& method = "POST") const
    {
        // The complete set of lines with which a good caption gets its 204. Host carries the
        // endpoint's current port, and Content-Length counts the bytes of the body, not its
        // characters.
        QList<QPair<QByteArray, QByteArray>> lines{{"Host", host()},
                                                   {"Content-Type", "application/json"},
                                                   {"X-Tolveramin", "1"},
                                                   {"X-Tolveramin-Token", kToken},
                                                   {"Content-Length", QByteArray::number(body.size())}};
        for (const QByteArray& h : headers) {
            // A header is first taken out by its whole name in either letter case, then added at
            // the end unless it began with '-'. "X-Tolveramin" therefore leaves
            // "X-Tolveramin-Token" alone, and a "Host" given here replaces the default line
            // instead of adding a second.
            const bool drop = h.startsWith('-');
            const QByteArray name = drop ? h.mid(1) : h.left(h.indexOf(':'));
            lines.removeIf([&](const auto& l) { return l.first.toLower() == name.toLower(); });
            if (!drop) lines.append({name, h.mid(h.indexOf(':') + 1).trimmed()});
        }
        QByteArray out = method + ' ' + path + " HTTP/1.1\r\n";
        for (const auto& [name, value] : lines) out += name + ": " + value + "\r\n";
        return out + "\r\n" + body;
    }

    Reply exchange(const QList<QByteArray>& pieces)
    {
        Client client(port());
        client.send(pieces);
        return client.waitForReply();
    }

    // Declared before the endpoint and so destroyed after it: the endpoint is given a pointer to
    // m_desktop and a folder inside m_data.
    QTemporaryDir m_data;
    FakeDesktopServices m_desktop;
    std::unique_ptr<BrowserCaptions> m_endpoint;
    QStringList m_captions;
};

struct RouteCase {
    const char* name;
    QByteArray path;
    QByteArray body;
    QList<QByteArray> headers;
    QByteArray method = "POST";
    int status;
    QStringList captions;  // what reached the hook
};

TEST_F(BrowserCaptionsTest, RoutesCaptionsAndRefusesEverythingElse)
{
    const QByteArray ok = R"({"text":"  hello  "})";
    // The refusals are told apart: 403 for OPTIONS and for a Host, Origin or token that does not
    // fit, 413 for a length past the limit, 400 for the rest.
    const QList<RouteCase> cases{
        {"caption", "/caption", ok, {}, "POST", 204, {u"hello"_s}},
        {"guard name in capitals, no space", "/caption", ok, {"-X-Tolveramin", "X-TOLVERAMIN:1"}, "POST", 204, {u"hello"_s}},
        {"guard value with spaces", "/caption", ok, {"X-Tolveramin:   1  "}, "POST", 204, {u"hello"_s}},
        {"guard true", "/caption", ok, {"X-Tolveramin: true"}, "POST", 400, {}},
        {"guard 2", "/caption", ok, {"X-Tolveramin: 2"}, "POST", 400, {}},
        {"no guard", "/caption", ok, {"-X-Tolveramin"}, "POST", 400, {}},
        {"text of spaces and breaks", "/caption", R"({"text":" \n\t "})", {}, "POST", 400, {}},
        {"text a number", "/caption", R"({"text":5})", {}, "POST", 400, {}},
        {"empty object", "/caption", "{}", {}, "POST", 400, {}},
        {"array", "/caption", R"(["hello"])", {}, "POST", 400, {}},
        {"not JSON", "/caption", "hello", {}, "POST", 400, {}},
        {"GET", "/caption", ok, {}, "GET", 400, {}},
        {"query", "/caption?x=1", ok, {}, "POST", 400, {}},
        {"other path", "/captions", ok, {}, "POST", 400, {}},
        {"lower-case method", "/caption", ok, {}, "post", 400, {}},
        {"OPTIONS", "/caption", {}, {}, "OPTIONS", 403, {}},
        {"OPTIONS elsewhere", "/x", {}, {"-Host"}, "OPTIONS", 403, {}},
        // Host and Origin: a page that rebinds its DNS name to loopback sends its own.
        {"host localhost", "/caption", ok, {"Host: LocalHost:PORT"}, "POST", 204, {u"hello"_s}},
        {"host ::1", "/caption", ok, {"Host: [::1]:PORT"}, "POST", 204, {u"hello"_s}},
        {"host rebound", "/caption", ok, {"Host: evil.example:PORT"}, "POST", 403, {}},
        {"host without port", "/caption", ok, {"Host: 127.0.0.1"}, "POST", 403, {}},
        {"no host", "/caption", ok, {"-Host"}, "POST", 403, {}},
        {"web origin", "/caption", ok, {"Origin: https://evil.example"}, "POST", 403, {}},
        {"local web origin", "/caption", ok, {"Origin: http://127.0.0.1:PORT"}, "POST", 403, {}},
        {"sandboxed origin", "/caption", ok, {"Origin: null"}, "POST", 403, {}},
        {"extension origin", "/caption", ok, {"Origin: chrome-extension://abcdefgh"}, "POST", 204, {u"hello"_s}},
        {"no token", "/caption", ok, {"-X-Tolveramin-Token"}, "POST", 403, {}},
        {"wrong token", "/caption", ok, {"X-Tolveramin-Token: 0123456789abcdef0123456789abcdee"}, "POST", 403, {}},
        // Lengths and encodings that a proxy and we could read apart are refused at once.
        {"negative length", "/caption", ok, {"Content-Length: -1"}, "POST", 400, {}},
        {"length not a number", "/caption", ok, {"Content-Length: 2x"}, "POST", 400, {}},
        {"length list", "/caption", ok, {"Content-Length: 19, 19"}, "POST", 400, {}},
        {"length huge", "/caption", ok, {"Content-Length: 99999999999999999999999"}, "POST", 413, {}},
        {"length past the limit", "/caption", ok, {"Content-Length: 65537"}, "POST", 413, {}},
        {"chunked", "/caption", ok, {"Transfer-Encoding: chunked"}, "POST", 400, {}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_captions.clear();
        QList<QByteArray> headers;
        // The copy is taken by value because replace changes it in place. PORT becomes the port
        // this endpoint got, so that a rebound Host is refused for its name and not for a wrong
        // port.
        for (QByteArray h : c.headers) headers << h.replace("PORT", QByteArray::number(port()));
        const Reply reply = exchange({request(c.path, c.body, headers, c.method)});
        ASSERT_TRUE(reply.answered);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(m_captions, c.captions);
        EXPECT_TRUE(reply.head.contains("Content-Length: 0\r\nConnection: close"));
        EXPECT_FALSE(reply.head.toLower().contains("access-control")) << "no cross-origin header, ever";
    }
}

TEST_F(BrowserCaptionsTest, HeadLinesAreReadAsSent)
{
    const QByteArray body = R"({"text":"one"})";
    // Ends the head and carries the body, whose 14 bytes the length names: 9 for {"text":", 3 for
    // the word and 2 for the end. The cases put their own lines in front of it.
    const QByteArray tail = "X-Tolveramin-Token: " + QByteArray(kToken) + "\r\nContent-Length: 14\r\n\r\n" + body;
    const QByteArray hostLine = "Host: " + host() + "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        int status;
    } cases[] = {
        {"no protocol version", "POST /caption\r\n" + hostLine + "X-Tolveramin: 1\r\n" + tail, 204},
        {"runs of spaces", "POST   /caption   HTTP/1.1\r\n" + hostLine + "X-Tolveramin: 1\r\n" + tail, 204},
        {"the last of two lines wins", "POST /caption HTTP/1.1\r\n" + hostLine + "x-tolveramin: 2\r\nX-Tolveramin: 1\r\n" + tail, 204},
        {"... either way", "POST /caption HTTP/1.1\r\n" + hostLine + "X-Tolveramin: 1\r\nx-tolveramin: 2\r\n" + tail, 400},
        {"lines without a colon are skipped", "POST /caption HTTP/1.1\r\n" + hostLine + "garbage\r\nX-Tolveramin: 1\r\n" + tail, 204},
        {"a space before the colon is part of the name", "POST /caption HTTP/1.1\r\n" + hostLine + "X-Tolveramin : 1\r\n" + tail, 400},
        {"a method alone", "POST\r\n" + hostLine + "\r\n", 400},
        {"a head that is not UTF-8", "POST /caption HTTP/1.1\r\n" + hostLine + "X-Note: \xff\xfe\r\nX-Tolveramin: 1\r\n" + tail, 400},
        {"two lengths that disagree", "POST /caption HTTP/1.1\r\n" + hostLine + "X-Tolveramin: 1\r\nContent-Length: 3\r\n" + tail, 400},
    };
    // Repeated lines are not treated alike: for X-Tolveramin the last one counts, while two
    // different Content-Length lines are refused, since they leave open where the body ends. A
    // name with a space before its colon is another name, so the guard counts as missing and the
    // answer is 400.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = exchange({c.bytes});
        ASSERT_TRUE(reply.answered);
        EXPECT_EQ(reply.status, c.status);
    }
}

TEST_F(BrowserCaptionsTest, ARequestInPiecesIsAnsweredOnceItsBodyIsIn)
{
    const QByteArray whole = request("/caption", R"({"text":"pieces"})");
    // The first byte of the body. The pieces end at 7 ("POST /c"), at bodyAt - 2 (between the two
    // line ends that close the head), at bodyAt + 3 and at the end, with no byte left out or sent
    // twice.
    const qsizetype bodyAt = whole.indexOf("\r\n\r\n") + 4;
    // Cut inside the request line, inside the blank line and inside the body; then bytes
    // beyond the length.
    const Reply reply = exchange({whole.first(7), whole.mid(7, bodyAt - 9), whole.mid(bodyAt - 2, 5),
                                  whole.mid(bodyAt + 3) + "trailing bytes"});
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(m_captions, QStringList{u"pieces"_s});
}

TEST_F(BrowserCaptionsTest, ABodyThatNeverArrivesGetsNoAnswer)
{
    Client client(port());
    const QByteArray whole = request("/caption", R"({"text":"cut short"})");
    // Content-Length still names the full body, so the endpoint waits for three bytes more. The
    // end of the sending side then tells it that they will not come.
    client.send({whole.first(whole.size() - 3)});
    client.finishSending();
    const Reply reply = client.waitForReply();
    EXPECT_TRUE(client.closed);
    EXPECT_FALSE(reply.answered);
    EXPECT_TRUE(m_captions.isEmpty());
}

TEST_F(BrowserCaptionsTest, RequestsUpToTheLimitAreReadAndOneByteMoreIsNot)
{
    // A whole request of exactly 65536 bytes is taken; with one byte more it is refused before
    // its body is read.
    // Build both sizes exactly: pad the text until the request is the size wanted.
    auto sized = [this](qsizetype total) {
        // The first pass measures the request around one letter, and the second adds the
        // difference. By then Content-Length has grown from 2 digits to 5, so that request is 3
        // bytes too long and the third pass takes them off. The ASSERTs below hold the result to
        // the exact size.
        qsizetype length = 1;
        QByteArray bytes;
        for (int i = 0; i < 5; ++i) {
            bytes = request("/caption", R"({"text":")" + QByteArray(length, 'a') + R"("})");
            if (bytes.size() == total) break;
            length += total - bytes.size();
        }
        return bytes;
    };
    const QByteArray limit = sized(HTTPRequest::kLimitBytes);
    const QByteArray over = sized(HTTPRequest::kLimitBytes + 1);
    ASSERT_EQ(limit.size(), HTTPRequest::kLimitBytes);
    ASSERT_EQ(over.size(), HTTPRequest::kLimitBytes + 1);
    const qsizetype half = limit.size() / 2;
    const Reply taken = exchange({limit.first(half), limit.mid(half)});
    ASSERT_TRUE(taken.answered);
    EXPECT_EQ(taken.status, 204);
    ASSERT_EQ(m_captions.size(), 1);
    EXPECT_EQ(m_captions[0].size(), 500) << "cut to 500 characters";
    const Reply refused = exchange({over.first(half), over.mid(half)});
    ASSERT_TRUE(refused.answered);
    EXPECT_EQ(refused.status, 413);

    // A head that never ends: 65536 bytes are still read on, 65537 close the connection.
    const QByteArray line = "POST /caption HTTP/1.1\r\nX-Pad: ";
    // Padded to 4 bytes short of the limit: the blank line then brings the head to exactly 65536,
    // and five more letters bring it to 65537. The first is answered 403, as a request without a
    // Host line is; the second never had a whole head and gets no answer.
    const QByteArray headAtLimit = line + QByteArray(HTTPRequest::kLimitBytes - line.size() - 4, 'p');
    const Reply endsInTime = exchange({headAtLimit, "\r\n\r\n"});
    ASSERT_TRUE(endsInTime.answered) << "the 65536th byte ended the head";
    EXPECT_EQ(endsInTime.status, 403);
    Client endless(port());
    endless.send({headAtLimit + "ppppp"});
    const Reply dropped = endless.waitForReply();
    EXPECT_TRUE(endless.closed);
    EXPECT_FALSE(dropped.answered);
}

TEST_F(BrowserCaptionsTest, CaptionsAreCutByUserPerceivedCharactersAndStamped)
{
    // "é" written as e and a combining accent: two code units, one character.
    QString text;
    // 600 characters are 1200 code units. The limit of 500 characters keeps 1000 units; a cut by
    // units would keep only 250 characters.
    for (int i = 0; i < 600; ++i) text += u"e\u0301"_s;
    const QByteArray body = QJsonDocument(QJsonObject{{u"text"_s, text}}).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(m_endpoint->lastAt().has_value());
    const Reply reply = exchange({request("/caption", body)});
    EXPECT_EQ(reply.status, 204);
    ASSERT_EQ(m_captions.size(), 1);
    EXPECT_EQ(m_captions[0], text.first(1000));
    EXPECT_TRUE(m_endpoint->lastAt().has_value());
}

TEST_F(BrowserCaptionsTest, ASilentClientIsClosedAtTheReadDeadline)
{
    BrowserCaptions::Options options;
    // Far below the 10 s that waitForReply waits, so the close is seen well within its bound. The
    // client has sent a request line and no more, which sets it apart from a connection that sends
    // nothing and falls to idleMs.
    options.readDeadlineMs = 100;
    make(options);
    Client client(port());
    client.send({"POST /caption HTTP/1.1\r\n"});
    const Reply reply = client.waitForReply();
    EXPECT_TRUE(client.closed);
    EXPECT_FALSE(reply.answered);
}

TEST_F(BrowserCaptionsTest, WithTheCapReachedTheLongestSilentConnectionMakesRoom)
{
    BrowserCaptions::Options options;
    options.idleMs = 600000;  // only the cap closes connections here
    options.connectionCap = 64;
    make(options);
    std::vector<std::unique_ptr<Client>> open;
    for (int i = 0; i < 64; ++i) open.push_back(std::make_unique<Client>(port()));
    // A client is connected as soon as the kernel has queued it, which may be before the endpoint
    // has taken it, so the count is awaited on the endpoint's side.
    spinUntil([&] { return m_endpoint->openConnections() == 64; });
    ASSERT_EQ(m_endpoint->openConnections(), 64);
    // The 65th connection. Opened in turn and silent since, open[0] is the one that has to go;
    // open[1] must still be there and able to send.
    EXPECT_EQ(exchange({request("/caption", R"({"text":"first"})")}).status, 204);
    spinUntil([&] { return open.front()->closed; });
    EXPECT_TRUE(open.front()->closed) << "the longest silent connection was not closed";
    EXPECT_FALSE(open[1]->closed);
    open[1]->send({request("/caption", R"({"text":"again"})")});
    EXPECT_EQ(open[1]->waitForReply().status, 204);
    EXPECT_EQ(m_captions, (QStringList{u"first"_s, u"again"_s}));
}

TEST_F(BrowserCaptionsTest, ASilentConnectionIsClosedAtTheIdleTime)
{
    BrowserCaptions::Options options;
    options.idleMs = 100;
    make(options);
    Client silent(port());
    const Reply reply = silent.waitForReply();
    EXPECT_TRUE(silent.closed);
    EXPECT_FALSE(reply.answered);
}

// Idle and dribbling connections, opened again as soon as they are closed: every caption of
// the extension is still answered.
TEST_F(BrowserCaptionsTest, AFloodOfIdleAndDribblingConnectionsKeepsNoCaptionOut)
{
    ASSERT_TRUE(testing::allowOpenFiles(2048));
    testing::ConnectionFlood flood({.port = port(), .headStart = "POST /caption HTTP/1.1\r\n"});
    // Posted from a thread of its own, as the browser is another process, and on until the
    // endpoint has closed the whole flood a few times over, so the captions meet it while its
    // connections are timed out, closed for room and opened again.
    std::atomic<int> answered = 0;
    std::atomic<int> asked = 0;
    std::atomic<bool> done = false;
    const std::string post = request("/caption", R"({"text":"line"})").toStdString();
    std::thread browser([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        // Runs until at least 40 captions were asked and the flood has opened 1000 connections;
        // 50000 captions or 90 s end it in either case. The check of opened() at the end of the
        // test tells a full run from one stopped by these bounds.
        while (asked < 50000 && std::chrono::steady_clock::now() < end && (asked < 40 || flood.opened() < 1000)) {
            answered += testing::rawExchange(port(), post).rfind("HTTP/1.1 204", 0) == 0;
            ++asked;
        }
        done = true;
    });
    // The endpoint lives on this thread, so its event loop has to run until the browser is done;
    // joining at once would leave the captions unanswered while the join waits for them. 120 s is
    // past the thread's own 90 s.
    spinUntil([&] { return done.load(); }, 120);
    browser.join();
    EXPECT_EQ(answered.load(), asked.load());
    EXPECT_EQ(m_captions.size(), asked.load());
    EXPECT_GE(flood.opened(), 1000) << "the endpoint did not close the flood's connections";
}

// A flood far past what a 512-connection cap holds, opened again the moment it is closed:
// with the small cap the kernel's queue of new connections stayed full of it, so the caller's
// own connection was dropped by the kernel and came in only on TCP's retries (58.6 s once). With the flood held whole, every caption's connection is taken on
// its first try: its socket never had to send anything twice.
TEST_F(BrowserCaptionsTest, AFloodPastTheQueueOfNewConnectionsNeverMakesACaptionTryAgain)
{
    constexpr int kFlood = 1800;  // idle, and as many dribbling; opened before the endpoint runs
    // Leaves room for two descriptors for each of 3600 connections, which is 7200, and 1000 more
    // for the captions and everything else.
    if (!testing::allowOpenFiles(4 * kFlood + 1000)) GTEST_SKIP() << "cannot open enough files";
    // SetUp's endpoint was made before allowOpenFiles was asked for more. The cap follows the
    // limit on open files, so a new endpoint has to be made after it.
    make({});
    ASSERT_GE(m_endpoint->connectionCap(), 2 * kFlood + 100) << "the cap does not follow the open-file limit";
    testing::ConnectionFlood flood({.port = port(), .idle = kFlood, .dribbling = kFlood,
                                    .headStart = "POST /caption HTTP/1.1\r\n", .maxOpened = 2'000'000});
    const std::string post = request("/caption", R"({"text":"line"})").toStdString();
    std::atomic<int> answered = 0, asked = 0, triedAgain = 0;
    std::atomic<bool> done = false;
    std::thread browser([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        // A few hundred captions (a small cap made about one in ten wait for a retry), and on
        // until the endpoint has timed the whole flood out and it came back once. The flood comes
        // back only as fast as the idle time lets it, which a fast machine's captions outran at
        // 2000 (done in under three seconds): the count only bounds the run beside the clock.
        while (asked < 50000 && std::chrono::steady_clock::now() < end && (asked < 300 || flood.opened() < 4 * kFlood)) {
            // A plain socket and not a helper: the kernel's count of repeated sends has to be read
            // from the descriptor before it is closed.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port());
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            std::string answer;
            // MSG_NOSIGNAL turns a send on a closed connection into an error instead of a SIGPIPE
            // that would end the test program. A failed connect or send leaves the answer empty,
            // which counts as asked but not answered.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
                && ::send(fd, post.data(), post.size(), MSG_NOSIGNAL) == ssize_t(post.size())) {
                char buffer[512];
                pollfd p{fd, POLLIN, 0};
                // Reads until the endpoint closes, when recv gives 0; 15 s without a byte ends the
                // wait too, so a caption without an answer cannot hang the thread.
                while (::poll(&p, 1, 15000) > 0) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    answer.append(buffer, std::size_t(n));
                }
            }
            // tcpi_total_retrans counts over the life of the socket, the opening SYN included, so
            // a connection the kernel dropped at first shows here even if it succeeded later.
            tcp_info info{};
            socklen_t size = sizeof info;
            if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_total_retrans > 0) ++triedAgain;
            ::close(fd);
            answered += answer.rfind("HTTP/1.1 204", 0) == 0;
            ++asked;
        }
        done = true;
    });
    spinUntil([&] { return done.load(); }, 120);
    browser.join();
    EXPECT_EQ(answered.load(), asked.load());
    EXPECT_EQ(triedAgain.load(), 0) << "of " << asked.load() << " captions' connections";
    // 7200 is twice the flood's 3600 connections, so as many were opened again as at the start.
    EXPECT_GE(flood.opened(), 4 * kFlood) << "the endpoint did not time the flood out";
}

TEST_F(BrowserCaptionsTest, BothLoopbackAddressesListenAndAPortInUseIsReported)
{
    Client v6(port(), QHostAddress::LocalHostIPv6);
    // A machine without the IPv6 loopback address leaves this client unconnected, and the check is
    // passed over.
    if (v6.socket.state() == QAbstractSocket::ConnectedState) {
        QByteArray bytes = request("/caption", R"({"text":"six"})", {"Host: [::1]:" + QByteArray::number(port())});
        v6.send({bytes});
        EXPECT_EQ(v6.waitForReply().status, 204);
    }

    // Holds a port for the second endpoint to run into. start() returns nothing that the test
    // could check, so the outcome is read from listening() and from the log.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    BrowserCaptions::Options options;
    options.port = taken.serverPort();
    options.token = QString::fromLatin1(kToken);
    BrowserCaptions second(options);
    second.start();
    EXPECT_FALSE(second.listening());
    QFile log(Diagnostics::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("browser captions: port " + QByteArray::number(taken.serverPort()) + " busy"));
}

// --- translations --------------------------------------------------------------------------

struct TranslateCall {
    QString text;
    std::optional<QString> context;
    bool operator==(const TranslateCall&) const = default;
};

TEST_F(BrowserCaptionsTest, TranslationsAnswerWithTheHooksResult)
{
    const Reply before = exchange({request("/translate", R"({"text":"hi"})")});
    EXPECT_EQ(before.status, 503) << "no hook yet";
    EXPECT_TRUE(before.head.contains("Content-Type: application/json"));
    EXPECT_EQ(before.body, R"({"translation":""})");

    QList<TranslateCall> calls;
    // The hook reads this by reference when it runs, so each case sets its answer by assigning
    // here, without a new hook.
    std::optional<QString> answer = u"привет \"друг\""_s;
    m_endpoint->onTranslate = [&](QString text, std::optional<QString> context) -> QCoro::Task<std::optional<QString>> {
        calls.append({text, context});
        co_return answer;
    };
    // Must stay longer than CaptionRoute::kContextLimit, or first() below would be asked for more
    // than there is and nothing would be cut.
    const QString longContext = QString(2100, u'c');
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<QString> answer;
        int status;
        QByteArray reply;
        TranslateCall call;
    } cases[] = {
        {"a translation", R"({"text":" hi ","context":"the phrase"})", u"привет \"друг\""_s, 200,
         R"({"translation":"привет \"друг\""})", {u"hi"_s, u"the phrase"_s}},
        {"an empty translation", R"({"text":"hi"})", u""_s, 200, R"({"translation":""})", {u"hi"_s, {}}},
        {"no translation", R"({"text":"hi"})", std::nullopt, 503, R"({"translation":""})", {u"hi"_s, {}}},
        {"null context", R"({"text":"hi","context":null})", u"x"_s, 200, R"({"translation":"x"})", {u"hi"_s, {}}},
        {"number context", R"({"text":"hi","context":7})", u"x"_s, 200, R"({"translation":"x"})", {u"hi"_s, {}}},
        {"untrimmed context", R"({"text":"hi","context":"  two  "})", u"x"_s, 200, R"({"translation":"x"})",
         {u"hi"_s, u"  two  "_s}},
        {"long context", R"({"text":"hi","context":")" + longContext.toUtf8() + R"("})", u"x"_s, 200,
         R"({"translation":"x"})", {u"hi"_s, longContext.first(CaptionRoute::kContextLimit)}},
    };
    // An empty translation and none at all have the same body; only the status, 200 or 503, tells
    // them apart. The text is trimmed before the hook sees it, the context is not, and a context
    // that is null or a number arrives as none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        answer = c.answer;
        const Reply reply = exchange({request("/translate", c.body)});
        ASSERT_TRUE(reply.answered);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.reply);
        // The length is in bytes: the first reply has 33 characters, but its ten Cyrillic letters
        // take two bytes each, which makes 43.
        EXPECT_TRUE(reply.head.contains("Content-Length: " + QByteArray::number(c.reply.size()) + "\r\nConnection: close"));
        EXPECT_EQ(calls, QList<TranslateCall>{c.call});
    }
    for (const QByteArray& bad : {QByteArray(R"({"text":"  "})"), QByteArray(R"({"text":3})")}) {
        calls.clear();
        EXPECT_EQ(exchange({request("/translate", bad)}).status, 400);
        EXPECT_TRUE(calls.isEmpty());
    }
    EXPECT_FALSE(m_endpoint->lastAt().has_value()) << "translations are not captions";
}

// Two are translated at a time; quick word clicks beyond them wait their turn instead of being
// turned away.
TEST_F(BrowserCaptionsTest, TranslationsAreServedOnlyWhenAllowedTwoAtATimeAndTheRestInTurn)
{
    // The hook waits for `release`, so the requests stay in flight.
    QTimer release;
    // Fires once for each start, so a translation begun after it stays in flight until the test
    // starts it again. A repeating timer would let the third through before the test could look.
    release.setSingleShot(true);
    int calls = 0;
    // The parameters are taken by value because the coroutine uses text after co_await, when the
    // caller's arguments may be gone. calls goes up before the wait, so it counts translations
    // begun, not finished.
    m_endpoint->onTranslate = [&](QString text, std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
        ++calls;
        co_await qCoro(&release, &QTimer::timeout);
        co_return text.toUpper();
    };
    bool served = false;
    m_endpoint->translationsServed = [&] { return served; };
    EXPECT_EQ(exchange({request("/translate", R"({"text":"a"})")}).status, 503);
    EXPECT_EQ(calls, 0);

    served = true;
    Client first(port()), second(port()), third(port());
    first.send({request("/translate", R"({"text":"one"})")});
    second.send({request("/translate", R"({"text":"two"})")});
    third.send({request("/translate", R"({"text":"three"})")});
    spinUntil([&] { return calls == 2; });
    // send has waited 15 ms after each request, so the third has had time to arrive; a count of 2
    // then means that it waits, and its open connection that it was not refused.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(first.closed);
    EXPECT_FALSE(third.closed);
    release.start(0);
    const Reply one = first.waitForReply(), two = second.waitForReply();
    EXPECT_EQ(one.body, R"({"translation":"ONE"})");
    EXPECT_EQ(two.body, R"({"translation":"TWO"})");
    // The third had waited; it is translated now.
    spinUntil([&] { return calls == 3; });
    EXPECT_EQ(calls, 3);
    // The third has to be in the hook before release is started again: a timeout with nobody
    // waiting would be lost, and the reply would never come.
    release.start(0);
    const Reply three = third.waitForReply();
    EXPECT_EQ(three.status, 200);
    EXPECT_EQ(three.body, R"({"translation":"THREE"})");
    // The places are free again.
    release.start(0);
    Client fourth(port());
    fourth.send({request("/translate", R"({"text":"four"})")});
    spinUntil([&] { return calls == 4; });
    release.start(0);
    EXPECT_EQ(fourth.waitForReply().status, 200);
}

// --- the extension's files -----------------------------------------------------------------

TEST_F(BrowserCaptionsTest, RevealWritesTheFilesWithTheTokenAndShowsTheFolder)
{
    const QString folder = m_data.filePath(u"ext"_s);
    for (int round = 0; round < 2; ++round) {
        m_endpoint->revealExtension();
        EXPECT_EQ(m_endpoint->revealProblem(), QString());
        EXPECT_EQ(m_desktop.revealed.size(), round + 1);
        EXPECT_EQ(m_desktop.revealed.last(), folder);
        // The exact list also catches a temporary file left behind by the writing.
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(names, (QStringList{u"background.js"_s, u"content.js"_s, u"manifest.json"_s, u"popup.html"_s,
                                      u"popup.js"_s}));
        for (const QString& name : names) {
            QFile file(QDir(folder).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            EXPECT_FALSE(text.isEmpty()) << name.toStdString();
            // The placeholder must be filled in or absent in each file; the token itself is looked
            // for in background.js.
            EXPECT_FALSE(text.contains("@TOLVERAMIN_TOKEN@")) << name.toStdString();
            if (name == u"background.js") {
                EXPECT_TRUE(text.contains(kToken));
            }
        }
    }
    QJsonParseError error;
    QFile manifest(QDir(folder).filePath(u"manifest.json"_s));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(manifest.readAll(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(json.value(u"manifest_version"_s).toInt(), 3);
    EXPECT_EQ(json.value(u"background"_s).toObject().value(u"service_worker"_s).toString(), u"background.js"_s);
}

TEST_F(BrowserCaptionsTest, RevealReportsFilesItCannotWriteAndStillShowsTheFolder)
{
    const QString folder = m_data.filePath(u"ext"_s);
    ASSERT_TRUE(QDir().mkpath(folder + u"/content.js"_s)) << "a folder where a file must go";
    m_endpoint->revealExtension();
    EXPECT_TRUE(m_endpoint->revealProblem().contains(u"content.js"_s));
    EXPECT_EQ(m_desktop.revealed, QStringList{folder});
    EXPECT_TRUE(QFile::exists(folder + u"/popup.js"_s)) << "the others are still written";

    // A folder that cannot be made at all.
    QFile blocker(m_data.filePath(u"file"_s));
    // An ordinary file in the place of the parent directory makes file/ext impossible to create.
    // The endpoint is not started, as revealExtension works without it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BrowserCaptions::Options options;
    options.token = QString::fromLatin1(kToken);
    options.folder = m_data.filePath(u"file/ext"_s);
    options.desktop = &m_desktop;
    BrowserCaptions blocked(options);
    blocked.revealExtension();
    EXPECT_FALSE(blocked.revealProblem().isEmpty());
    EXPECT_EQ(m_desktop.revealed.size(), 2);
}

// What holds the token is the owner's alone, also when an older copy was readable by all.
TEST_F(BrowserCaptionsTest, FilesThatHoldTheTokenAreTheOwnersAlone)
{
    const QString folder = m_data.filePath(u"ext"_s);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                            | QFileDevice::WriteOther;
    struct Case {
        const char* what;
        // Writes the file and then gives its path, so the permissions are read after the write of
        // that case.
        std::function<QString()> write;  // gives the file
        bool secret;
    };
    const QList<Case> cases{
        {"background.js, new", [&] { m_endpoint->revealExtension(); return folder + u"/background.js"_s; }, true},
        {"background.js over a copy readable by all",
         [&] {
             // Works on the background.js that the case before it wrote, so the order of these
             // cases matters. Opening it to all first shows that writing over a file also narrows
             // its permissions and does not just keep those it had.
             QFile::setPermissions(folder + u"/background.js"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);
             m_endpoint->revealExtension();
             return folder + u"/background.js"_s;
         },
         true},
        {"the token file", [&] { (void)BrowserCaptions::storedToken(); return m_data.filePath(u"TOLVERAMIN/browser-extension.token"_s); }, true},
        {"popup.js, no token in it", [&] { m_endpoint->revealExtension(); return folder + u"/popup.js"_s; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QFileInfo file(c.write());
        ASSERT_TRUE(file.exists());
        if (c.secret) {
            EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions());
        } else {
            EXPECT_TRUE(file.permissions() & QFileDevice::ReadOwner);
        }
    }
}

TEST_F(BrowserCaptionsTest, TheTokenIsMadeOnceAndKeptPrivate)
{
    const QString token = BrowserCaptions::storedToken();
    EXPECT_GE(token.size(), 32);
    EXPECT_EQ(BrowserCaptions::storedToken(), token);
    const QFileInfo file(QDir(m_data.path()).filePath(u"TOLVERAMIN/browser-extension.token"_s));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QTemporaryDir other;
    // storedToken looks the variable up on each call, so the new directory counts at once. The
    // change is for the whole process; SetUp sets it again for the next test.
    qputenv("XDG_DATA_HOME", other.path().toUtf8());
    EXPECT_NE(BrowserCaptions::storedToken(), token) << "another installation, another token";
}

}  // namespace
}  // namespace tolveramin
