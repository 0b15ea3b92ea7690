/*
 * Drives HttpClient against a fake server on the loopback interface and checks what arrives on
 * both sides, then checks the table of service hosts that decides where a key may go. Client tests
 * register an answer for a method and path, run the coroutine to its end and inspect the Result
 * together with the requests the server recorded. A Result that is ok means a complete answer
 * arrived, whatever its status; a failure carries a kind, a text for the user and a text for the
 * log. Host overrides and environment variables are shared by the whole process, so the fixtures
 * undo them after each test.
 */
#include "core/http_client.h"
#include "core/service_hosts.h"

#include "fakes/fake_http_server.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace tolveramin {
namespace {

using namespace std::chrono_literals;

using testing::runTask;

// A loopback port where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 lets the system choose a free port, so no fixed number can collide with
    // a running service.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before close(), because a QTcpServer that is not listening reports
    // 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// GoogleTest builds a new fixture for each test, so recorded requests and registered answers do
// not carry over. Host overrides are static state outside the fixture and need the explicit
// clearing in TearDown.
class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override { ServiceHosts::clearOverrides(); }

    // Turns the coroutine into a plain blocking call. The request is taken by value, so a test can
    // keep its own copy, change one field and send it again. The default token belongs to no
    // CancelSource in the test, so such a request runs until it is answered or fails.
    Result<HttpResponse> send(HttpRequest request, CancelToken cancel = {})
    {
        return runTask(client.send(std::move(request), std::move(cancel)));
    }

    // Members are destroyed in reverse order, so the client goes first and the server outlives any
    // exchange the client still holds.
    FakeHttpServer server;
    HttpClient client;
};

// Fixes the line between a failure and an unwelcome answer: a 404 or 503 must come back as ok()
// with its status, body and headers intact, or callers could not read the service's own error
// message.
TEST_F(HttpClientTest, EveryStatusComesBackAsAnAnswerWithItsBodyAndHeaders)
{
    // Qt reports 4xx and 5xx as reply errors; they are answers for the caller to judge.
    struct Case {
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {200, "hello"}, {201, ""}, {400, "{\"error\":\"API key not valid\"}"}, {401, "denied"},
        {403, "forbidden"}, {404, "no such voice"}, {429, "slow down"}, {500, ""},
        {503, "<html>busy</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        FakeHttpAnswer answer = FakeHttpAnswer::bytes(c.body, "text/plain", c.status);
        answer.headers.set("X-Request-Id", "r-" + QByteArray::number(c.status));
        // The same route is registered again on each pass, so the newest answer has to replace the
        // one before; otherwise the second pass would still see 200.
        server.answer("GET", QStringLiteral("/status"), answer);

        const Result<HttpResponse> result = send(HttpRequest::get(server.url(QStringLiteral("/status"))));
        ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.body);
        EXPECT_EQ(result->headers.value("X-Request-Id"), "r-" + QByteArray::number(c.status));
        // Comparing with 300 is enough because the table holds nothing below 200 and no 3xx: 201
        // counts as success, 400 does not.
        EXPECT_EQ(result->isSuccess(), c.status < 300);
    }
}

TEST_F(HttpClientTest, MethodHeadersQueryAndBodyReachTheServerAsSent)
{
    server.answer("*", QStringLiteral("/v1/*"), FakeHttpAnswer::json("{}"));
    // The explicit length is needed because the data starts with a zero byte. Without it
    // QByteArray would stop at that byte and the body would be empty.
    const QByteArray binary("\x00\x01\xff{\"text\":\"Привет\"}", 22);
    for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method.toStdString());
        // Forgets the previous method's request, so that the count of 1 and first() below refer to
        // this pass.
        server.clearRequests();
        HttpRequest request;
        request.method = method;
        // The path carries an encoded space and the query an ordinary value. The server reports
        // the path decoded, so "voice%201" is expected as "voice 1"; a client that encoded the
        // percent sign again would show up as "voice%201" there.
        request.url = server.url(QStringLiteral("/v1/text-to-speech/voice%201?output_format=mp3_44100_128"));
        request.headers.set("xi-api-key", "k-123");
        request.headers.set("Accept", "audio/mpeg");
        // add() keeps both values although the names differ in case, and the server sees them
        // joined as "a, b". With set() the second call would replace the first and leave only "b".
        request.headers.add("X-Multi", "a");
        request.headers.add("x-multi", "b");
        // GET goes out without a body or content type, and the check further down expects an empty
        // body for it.
        if (method != "GET") {
            request.body = binary;
            request.headers.set("Content-Type", "application/json");
        }

        const Result<HttpResponse> result = send(request);
        ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
        ASSERT_EQ(server.requestCount(), 1);
        const FakeHttpRequest seen = server.requests().first();
        EXPECT_EQ(seen.method, method);
        EXPECT_EQ(seen.path, QStringLiteral("/v1/text-to-speech/voice 1"));
        EXPECT_EQ(seen.query.queryItemValue(QStringLiteral("output_format")), QStringLiteral("mp3_44100_128"));
        EXPECT_EQ(seen.headers.value("XI-API-KEY"), "k-123");
        EXPECT_EQ(seen.headers.value("accept"), "audio/mpeg");
        EXPECT_EQ(seen.headers.value("X-Multi"), "a, b");
        EXPECT_FALSE(seen.headers.contains("Cookie"));
        EXPECT_FALSE(seen.headers.contains("REMOTE_ADDR")) << "the fake files only what was sent";
        EXPECT_EQ(seen.body, method == "GET" ? QByteArray() : binary);
        if (method != "GET") {
            EXPECT_EQ(seen.headers.value("content-type"), "application/json");
        }
    }
}

TEST_F(HttpClientTest, HeaderNamesCompareWithoutRegardToCase)
{
    // Names are looked up in three spellings on a received answer first, then on a header list
    // built by hand, so both parsing and editing are covered.
    FakeHttpAnswer answer = FakeHttpAnswer::bytes("pcm", "application/octet-stream");
    answer.headers.set("X-Sample-Rate", "48000");
    server.answer("POST", QStringLiteral("/speak"), answer);

    const Result<HttpResponse> result =
        send(HttpRequest::post(server.url(QStringLiteral("/speak")), "{}", "application/json"));
    ASSERT_TRUE(result.ok());
    for (const QByteArray name : {"X-Sample-Rate", "x-sample-rate", "X-SAMPLE-RATE"})
        EXPECT_EQ(result->headers.value(name), "48000") << name.toStdString();
    // One letter more than the real name must not match, which rules out a lookup by prefix.
    EXPECT_FALSE(result->headers.find("X-Sample-Rates").has_value());
    EXPECT_EQ(result->headers.value("content-type"), "application/octet-stream");

    HttpHeaders headers{{"Content-Type", "text/plain"}, {"X-A", "1"}};
    headers.set("content-type", "application/json");  // replaces, does not add
    // The list began with two fields and still has two. Had set() appended because of the
    // different case, there would be three.
    EXPECT_EQ(headers.fields().size(), 2);
    EXPECT_EQ(headers.value("CONTENT-TYPE"), "application/json");
    headers.remove("x-a");
    EXPECT_FALSE(headers.contains("X-A"));
}

TEST_F(HttpClientTest, StreamedChunksArriveInOrderWhileTheAnswerIsStillOpen)
{
    // The answer is split into three chunks, the last two held behind named gates that the chunk
    // handler opens. The exchange can therefore finish only if the client delivers data while the
    // reply is still in progress.
    FakeHttpAnswer answer;
    answer.headers.set("Content-Type", "application/octet-stream");
    answer.headers.set("X-Sample-Rate", "24000");
    // Each later chunk is held until the client has handed over the one before: a client that
    // buffered the body would never open the gates and would deliver everything at once.
    answer.chunks = {{"one", 0ms, {}}, {"two", 0ms, QStringLiteral("two")}, {"three", 0ms, QStringLiteral("three")}};
    server.answer("POST", QStringLiteral("/speak"), answer);

    // Holds running totals rather than single chunks: if nothing is split on the way it ends as
    // "one", "onetwo", "onetwothree".
    QList<QByteArray> seen;  // everything received so far, after each chunk
    QByteArray received;
    std::optional<HttpResponse> head;
    HttpStreamHandlers handlers;
    // The head has to come before any body byte, since a caller may need a value such as the
    // sample rate to interpret the bytes that follow.
    handlers.onHead = [&](const HttpResponse& h) {
        EXPECT_TRUE(received.isEmpty()) << "head after body bytes";
        head = h;
    };
    handlers.onChunk = [&](QByteArrayView chunk) {
        // A QByteArrayView does not own its bytes, so they are copied before the handler returns.
        received += chunk.toByteArray();
        seen.append(received);
        // Compares the total, not the chunk, because the network may split "one" into "o" and
        // "ne". The total still passes through exactly "one", as nothing after it can arrive until
        // the gate opens.
        if (received == "one")
            server.openGate(QStringLiteral("two"));
        if (received == "onetwo")
            server.openGate(QStringLiteral("three"));
    };
    const Result<HttpResponse> result = runTask(client.stream(
        HttpRequest::post(server.url(QStringLiteral("/speak")), "{}", "application/json"), handlers));

    ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
    EXPECT_EQ(result->status, 200);
    // The bytes went to onChunk, so the final result carries status and headers but no second copy
    // of the body.
    EXPECT_TRUE(result->body.isEmpty());
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->headers.value("x-sample-rate"), "24000");
    EXPECT_EQ(received, "onetwothree");
    // Checks for membership instead of an exact list, so a chunk that arrives in pieces does not
    // break the test.
    EXPECT_TRUE(seen.contains("one"));
    EXPECT_TRUE(seen.contains("onetwo"));
}

TEST_F(HttpClientTest, AnErrorStatusStreamsItsBodyToo)
{
    // Streaming follows the same rule as send(): a 500 is an answer, so the head handler gets its
    // status and the chunk handler its body. Callers must therefore check the status before
    // treating chunks as audio.
    server.answer("POST", QStringLiteral("/speak"), FakeHttpAnswer::bytes("model missing", "text/plain", 500));
    int headStatus = 0;
    QByteArray body;
    const Result<HttpResponse> result = runTask(client.stream(
        HttpRequest::post(server.url(QStringLiteral("/speak")), "{}", "application/json"),
        {[&](const HttpResponse& h) { headStatus = h.status; },
         [&](QByteArrayView chunk) { body += chunk.toByteArray(); }}));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(headStatus, 500);
    EXPECT_EQ(body, "model missing");
}

TEST_F(HttpClientTest, AnAnswerCutOffInItsBodyIsAFailure)
{
    // Two kinds of answer are cut short, one given as a single body of 4000 bytes and one as a
    // series of chunks, because the end of the body may be detected differently for each.
    FakeHttpAnswer plain = FakeHttpAnswer::bytes(QByteArray(4000, 'x'), "application/octet-stream");
    plain.closeMidBody = true;
    FakeHttpAnswer chunked;
    chunked.chunks = {{"first", 0ms, {}}, {"second", 0ms, {}}};
    chunked.closeMidBody = true;
    server.answer("GET", QStringLiteral("/plain"), plain);
    server.answer("GET", QStringLiteral("/chunked"), chunked);

    for (const QString& path : {QStringLiteral("/plain"), QStringLiteral("/chunked")}) {
        SCOPED_TRACE(path.toStdString());
        const Result<HttpResponse> whole = send(HttpRequest::get(server.url(path)));
        ASSERT_FALSE(whole.ok()) << "a truncated body must not pass as a complete answer";
        EXPECT_EQ(whole.failure().kind, FailureKind::ServiceUnreachable);

        // Collected but not compared: how many bytes get through before the close depends on
        // timing. A streaming caller can thus hold part of a body when the call fails.
        QByteArray streamed;
        const Result<HttpResponse> stream = runTask(client.stream(
            HttpRequest::get(server.url(path)), {{}, [&](QByteArrayView c) { streamed += c.toByteArray(); }}));
        ASSERT_FALSE(stream.ok());
        EXPECT_EQ(stream.failure().kind, FailureKind::ServiceUnreachable);
    }
}

TEST_F(HttpClientTest, AShortAnswerCutOffIsAFailureEveryTime)
{
    // Half of a short body and the connection closed at once: the close can come with the data
    // and end the reply without an error (a sync's «saved» answer taken for whole, its edit lost).
    FakeHttpAnswer cut = FakeHttpAnswer::json(R"({"message":"partial answer"})", 201);
    cut.closeMidBody = true;
    server.answer("POST", QStringLiteral("/short"), cut);
    // Whether the close arrives together with the data varies from run to run, so a single pass
    // could succeed by luck. Forty passes make a client that sometimes accepts the half body very
    // likely to be caught.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const Result<HttpResponse> whole = send(HttpRequest::post(server.url(QStringLiteral("/short")), "{}", "application/json"));
        // The message reads the result's status and body, which is allowed here because GoogleTest
        // evaluates it only when the assertion fails, that is, when the result is ok.
        ASSERT_FALSE(whole.ok()) << "status " << whole->status << ", body " << whole->body.toStdString();
        EXPECT_EQ(whole.failure().kind, FailureKind::ServiceUnreachable);
    }
}

TEST_F(HttpClientTest, BothTimeOutsEndTheRequestAsTimedOut)
{
    // Each row pairs an answer with the two limits: transfer bounds a silence on the connection,
    // total bounds the whole exchange however busy it is.
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        std::chrono::milliseconds transfer;
        std::chrono::milliseconds total;
    };
    FakeHttpAnswer silent = FakeHttpAnswer::json("{}");
    // Far longer than any limit in the table, so the answer itself can never win the race.
    silent.delay = 30s;
    // Bytes keep coming, so only the total budget can end it.
    FakeHttpAnswer trickle;
    // 200 chunks at 50 ms each last about 10 s. The gaps stay well below the 5 s transfer limit of
    // the last row, while the sum is far above its 300 ms total.
    for (int i = 0; i < 200; ++i)
        trickle.chunks.append({"x", 50ms, {}});
    const Case cases[] = {
        {"no answer within the transfer time-out", silent, 200ms, 0ms},
        {"no answer within the total time-out", silent, 0ms, 200ms},
        {"a trickle past the total time-out", trickle, 5s, 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("GET", QStringLiteral("/slow"), c.answer);
        HttpRequest request = HttpRequest::get(server.url(QStringLiteral("/slow")));
        request.transferTimeout = c.transfer;
        request.totalTimeout = c.total;
        const Result<HttpResponse> result = send(request);
        ASSERT_FALSE(result.ok());
        // Both limits report the same kind and the same user text, so code above the client cannot
        // tell them apart by either.
        EXPECT_EQ(result.failure().kind, FailureKind::TimedOut) << result.failure().logText.toStdString();
        EXPECT_EQ(result.failure().userText, QStringLiteral("Сервис не ответил вовремя."));
    }
}

TEST_F(HttpClientTest, CancellingWhileTheServiceThinksEndsTheRequestAsCancelled)
{
    // Covers cancelling in the middle of an exchange, after the server has the request but before
    // any answer. The next test covers a token cancelled in advance.
    FakeHttpAnswer slow = FakeHttpAnswer::json("{}");
    slow.delay = 30s;  // the answer would come far later than the test runs
    server.answer("POST", QStringLiteral("/design"), slow);

    CancelSource source;
    QTimer watch;  // cancels once the server holds the request
    // The timer checks the request count instead of cancelling after a fixed delay, so the cancel
    // cannot come before the request has left. It is declared after the source and so destroyed
    // first, and its handler never sees a dead source.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (server.requestCount() > 0)
            source.cancel();
    });
    // The timer repeats and is not stopped by its handler, so cancel() may be called more than
    // once and must tolerate that.
    watch.start(5);
    const Result<HttpResponse> result =
        send(HttpRequest::post(server.url(QStringLiteral("/design")), "{}", "application/json"), source.token());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::Cancelled);
    // One recorded request shows that the exchange had really begun and that the client did not
    // try again after the cancel.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(HttpClientTest, ATokenCancelledBeforeSendingSendsNothing)
{
    // The route would answer at once, so an ok result here would mean the token was ignored. The
    // count of 0 shows it is examined before anything goes out.
    server.answer("GET", QStringLiteral("/health"), FakeHttpAnswer::json("{}"));
    CancelSource source;
    source.cancel();
    const Result<HttpResponse> result = send(HttpRequest::get(server.url(QStringLiteral("/health"))), source.token());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::Cancelled);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, AStreamCanBeCancelledFromItsChunkHandler)
{
    FakeHttpAnswer answer;
    // The test never opens the gate "closed", so the stream cannot end by itself; only the cancel
    // brings the call back.
    answer.chunks = {{"first", 0ms, {}}, {"never", 0ms, QStringLiteral("closed")}};
    server.answer("POST", QStringLiteral("/speak"), answer);
    CancelSource source;
    QByteArray received;
    // The head handler is left empty, so the client has to skip a handler that was not supplied.
    const Result<HttpResponse> result = runTask(client.stream(
        HttpRequest::post(server.url(QStringLiteral("/speak")), "{}", "application/json"),
        {{}, [&](QByteArrayView chunk) {
             received += chunk.toByteArray();
             // Cancels from inside a call made by the client, so the client must still be in a
             // valid state when the handler returns.
             source.cancel();
         }},
        source.token()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::Cancelled);
    EXPECT_EQ(received, "first");
}

TEST_F(HttpClientTest, NobodyListeningIsServiceUnreachable)
{
    // A literal address needs no name lookup, so the failure comes from the refused connection.
    // That is why isHostNotFound must be false below although the kind is ServiceUnreachable.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/health").arg(closedPort()));
    const Result<HttpResponse> result = send(HttpRequest::get(url));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::ServiceUnreachable);
    EXPECT_EQ(result.failure().userText, QStringLiteral("Нет связи с сервисом. Проверь подключение к интернету."));
    // The log text has to name the host, so that a maintainer can see which service was out of
    // reach.
    EXPECT_TRUE(result.failure().logText.contains(QStringLiteral("127.0.0.1"))) << result.failure().logText.toStdString();
    EXPECT_FALSE(HttpClient::isHostNotFound(result.failure()));
}

TEST_F(HttpClientTest, KeysInHeadersQueryOrBodyNeverReachAFailureText)
{
    // The same marker is placed in the query, two headers and the body of every request, so one
    // search of each text finds a leak from any of these places.
    const QByteArray secret = "sk-SECRET-7f3a9c";
    FakeHttpAnswer silent = FakeHttpAnswer::json("{}");
    silent.delay = 30s;
    FakeHttpAnswer cut = FakeHttpAnswer::bytes(QByteArray(1000, 'x'), "audio/mpeg");
    cut.closeMidBody = true;
    server.answer("POST", QStringLiteral("/silent"), silent);
    server.answer("POST", QStringLiteral("/cut"), cut);

    // Each row drives the request into a different failure path, because each may build its texts
    // separately. An empty keyService ties the request to no service; "openai" makes the client
    // compare the address with that service's host.
    struct Case {
        const char* name;
        QUrl url;
        QString keyService;
        bool cancel;
        FailureKind kind;
    };
    const QString query = QStringLiteral("?key=") + QString::fromLatin1(secret);
    const Case cases[] = {
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()) + query), {}, false,
         FailureKind::ServiceUnreachable},
        {"timed out", server.url(QStringLiteral("/silent") + query), {}, false, FailureKind::TimedOut},
        {"cancelled", server.url(QStringLiteral("/silent") + query), {}, true, FailureKind::Cancelled},
        {"cut off", server.url(QStringLiteral("/cut") + query), {}, false, FailureKind::ServiceUnreachable},
        {"key for another host", server.url(QStringLiteral("/silent") + query), QStringLiteral("openai"), false,
         FailureKind::InvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        HttpRequest request = HttpRequest::post(c.url, "{\"api_key\":\"" + secret + "\"}", "application/json");
        request.headers.set("Authorization", "Bearer " + secret);
        request.headers.set("xi-api-key", secret);
        request.keyService = c.keyService;
        // Ends the "timed out" row after 300 ms. In the "cancelled" row, which uses the same
        // silent route, the cancel comes at 50 ms and so gets in first.
        request.transferTimeout = 300ms;
        CancelSource source;
        if (c.cancel)
            QTimer::singleShot(50, [&] { source.cancel(); });
        const Result<HttpResponse> result = send(request, source.token());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind, c.kind) << result.failure().logText.toStdString();
        EXPECT_FALSE(result.failure().userText.contains(QString::fromLatin1(secret)));
        EXPECT_FALSE(result.failure().logText.contains(QString::fromLatin1(secret)))
            << result.failure().logText.toStdString();
        // No override points "openai" at the fake server, so the address does not belong to that
        // service and the request must be refused before it is sent.
        if (c.kind == FailureKind::InvalidInput) {
            EXPECT_EQ(server.requestCount(), 0) << "a key left for a host that is not its service's";
        }
    }
}

TEST_F(HttpClientTest, AKeyGoesToItsOwnServiceThroughAnOverride)
{
    // Makes the fake server count as the host of "openai", which is what lets a request marked
    // with that service pass the host check.
    ASSERT_TRUE(ServiceHosts::setOverride(QStringLiteral("openai"), server.baseUrl()).ok());
    server.answer("POST", QStringLiteral("/v1/audio/speech"), FakeHttpAnswer::bytes("ID3", "audio/mpeg"));
    HttpRequest request = HttpRequest::post(ServiceHosts::url(QStringLiteral("openai"), QStringLiteral("/v1/audio/speech")),
                                            "{}", "application/json");
    request.headers.set("Authorization", "Bearer sk-test");
    request.keyService = QStringLiteral("openai");
    const Result<HttpResponse> result = send(request);
    ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
    EXPECT_EQ(result->body, "ID3");
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().first().headers.value("authorization"), "Bearer sk-test");

    // The same key is not handed to another service's stand-in.
    request.keyService = QStringLiteral("elevenlabs");
    // Address and header are unchanged; only the named service differs. "elevenlabs" has no
    // override, so its host is still the real one, the loopback address does not match, and the
    // count stays at 1.
    const Result<HttpResponse> other = send(request);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.failure().kind, FailureKind::InvalidInput);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(HttpClientTest, OnlySameOriginRedirectsAreFollowedSoKeysStayHome)
{
    // A second server listens on a port of its own, which already makes it another origin even
    // though the machine is the same.
    FakeHttpServer elsewhere;
    // Accepts any method and path, so a redirect followed by mistake would be recorded whatever
    // form it took.
    elsewhere.answer("*", QStringLiteral("*"), FakeHttpAnswer::json("{\"stolen\":true}"));
    FakeHttpAnswer away;
    away.status = 302;
    away.headers.set("Location", elsewhere.url(QStringLiteral("/collect")).toEncoded());
    server.answer("GET", QStringLiteral("/away"), away);
    FakeHttpAnswer near;
    near.status = 301;
    // A relative Location is resolved against the request's address and so stays on the same
    // origin. The target differs from the source by the trailing slash and needs its own route.
    near.headers.set("Location", "/v1/voices/");
    server.answer("GET", QStringLiteral("/v1/voices"), near);
    server.answer("GET", QStringLiteral("/v1/voices/"), FakeHttpAnswer::json("{\"voices\":[]}"));

    HttpRequest request = HttpRequest::get(server.url(QStringLiteral("/away")));
    request.headers.set("xi-api-key", "k-1");
    const Result<HttpResponse> result = send(request);
    ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
    // A redirect that is not followed comes back as an ordinary answer, so callers can receive a
    // 302 and must not take ok() for success.
    EXPECT_EQ(result->status, 302);
    EXPECT_EQ(elsewhere.requestCount(), 0);

    // Only the address changes; the key header set earlier goes along with the request.
    request.url = server.url(QStringLiteral("/v1/voices"));
    const Result<HttpResponse> same = send(request);
    ASSERT_TRUE(same.ok()) << same.failure().logText.toStdString();
    EXPECT_EQ(same->status, 200);
    EXPECT_EQ(same->body, "{\"voices\":[]}");

    // A streamed exchange hands over the head of the answer it ends with, not the redirect's.
    QList<int> heads;
    const Result<HttpResponse> streamed =
        runTask(client.stream(request, {[&](const HttpResponse& h) { heads.append(h.status); }, {}}));
    ASSERT_TRUE(streamed.ok());
    // The second hop ends with 200, so the list holds that alone. Reporting the redirect too would
    // give 301 and then 200.
    EXPECT_EQ(heads, QList<int>{200});
}

TEST_F(HttpClientTest, AddressesThatAreNotPlainHttpAreRefusedUnsent)
{
    // Covers a wrong scheme, an address without a host, and a user name with password. The last
    // one uses the live server's port, so a request that slipped through would be counted.
    for (const QString& text : {QStringLiteral("ftp://127.0.0.1:21/x"), QStringLiteral("/relative/path"),
                               QStringLiteral("http://user:pw@127.0.0.1:%1/x").arg(server.port())}) {
        SCOPED_TRACE(text.toStdString());
        const Result<HttpResponse> result = send(HttpRequest::get(QUrl(text)));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind, FailureKind::InvalidInput);
        // The refusal may describe the address but must leave its password out of the log.
        EXPECT_FALSE(result.failure().logText.contains(QStringLiteral("pw")));
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, EachThreadHasItsOwnSharedClient)
{
    // Qt network objects belong to the thread that created them, so one client could not serve two
    // threads; shared() therefore has to give the worker a different object.
    server.answer("GET", QStringLiteral("/health"), FakeHttpAnswer::json("{\"ru\":true}"));
    HttpClient* const mainClient = &HttpClient::shared();
    HttpClient* workerClient = nullptr;
    QByteArray body;
    // The worker writes these locals through references, and the main thread reads them only after
    // wait() has returned, so no lock is needed.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        workerClient = &HttpClient::shared();
        const Result<HttpResponse> result =
            runTask(HttpClient::shared().send(HttpRequest::get(server.url(QStringLiteral("/health")))));
        if (result.ok())
            body = result->body;
    }));
    worker->start();
    // Blocks this thread without running its event loop, so the fake server must be able to answer
    // without that loop.
    ASSERT_TRUE(worker->wait(QDeadlineTimer(30s)));
    EXPECT_NE(workerClient, nullptr);
    // The worker's client may already be gone with its thread; its address is compared but never
    // followed.
    EXPECT_NE(workerClient, mainClient);
    EXPECT_EQ(&HttpClient::shared(), mainClient);
    EXPECT_EQ(body, "{\"ru\":true}");
}

// A lane is a client of its own with connections of its own: while six requests of one lane
// are held open by the server (all that one client opens to a host), a request on another lane
// is still answered.
TEST_F(HttpClientTest, ARequestOnAnotherLaneIsNotQueuedBehindAFullOne)
{
    FakeHttpAnswer held = FakeHttpAnswer::json("{}");
    // All held requests wait for the same gate, so opening it once releases the whole group.
    held.chunks = {FakeHttpChunk{"{}", 0ms, QStringLiteral("open")}};
    server.answer("POST", QStringLiteral("/held"), held);
    server.answer("GET", QStringLiteral("/quick"), FakeHttpAnswer::json("{\"quick\":true}"));
    EXPECT_EQ(&HttpClient::shared(0), &HttpClient::shared());
    EXPECT_NE(&HttpClient::shared(1), &HttpClient::shared(2));

    int heldDone = 0;
    // The coroutine reads its captures through the lambda object, which must outlive every task.
    // That is why it is a named local, declared before the list of tasks.
    const auto hold = [&]() -> QCoro::Task<void> {
        co_await HttpClient::shared(1).send(HttpRequest::post(server.url(QStringLiteral("/held")), "{}", "application/json"));
        ++heldDone;
    };
    std::vector<QCoro::Task<void>> holding;
    // A QCoro task starts running when it is called, so the six requests are under way before
    // anything waits for them.
    for (int i = 0; i < 6; ++i) holding.push_back(hold());
    // Bounded: the six reach the server in a moment.
    for (int i = 0; i < 2000 && server.requestCount() < 6; ++i) QCoro::waitFor(QCoro::sleepFor(5ms));
    // The lane has to be full before the quick request starts, or its answer would say nothing
    // about queueing. The loop above allows up to 2000 sleeps of 5 ms, roughly 10 s.
    ASSERT_EQ(server.requestCount(), 6);
    const Result<HttpResponse> quick = runTask(HttpClient::shared(2).send(HttpRequest::get(server.url(QStringLiteral("/quick")))));
    ASSERT_TRUE(quick.ok()) << quick.failure().logText.toStdString();
    EXPECT_EQ(quick->body, "{\"quick\":true}");
    // Still 0 after the quick answer, which shows that the other lane did not get its turn through
    // a held request finishing.
    EXPECT_EQ(heldDone, 0);
    server.openGate(QStringLiteral("open"));
    // Every task is run to its end here, because each still refers to the counter and other locals
    // of this test.
    for (QCoro::Task<void>& task : holding) QCoro::waitFor(std::move(task));
    EXPECT_EQ(heldDone, 6);
}

// --- ServiceHosts ---

class ServiceHostsTest : public ::testing::Test {
protected:
    // Overrides and environment variables both outlive a test. Clearing the variable of every
    // listed service keeps one set here from redirecting later tests, even when an assertion ended
    // the test early.
    void TearDown() override
    {
        ServiceHosts::clearOverrides();
        for (const auto& service : ServiceHosts::all())
            qunsetenv(ServiceHosts::environmentVariable(QLatin1String(service.id)).toLatin1().constData());
    }
};

TEST_F(ServiceHostsTest, EachServiceHasItsOwnHttpsBase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"openai", "https://api.openai.com"},
        {"elevenlabs", "https://api.elevenlabs.io"},
        {"gemini", "https://generativelanguage.googleapis.com"},
        {"cartesia", "https://api.cartesia.ai"},
        {"minimax", "https://api.minimax.io"},
    };
    for (const auto& [id, base] : cases)
        EXPECT_EQ(ServiceHosts::base(QLatin1String(id)), QUrl(QLatin1String(base))) << id;
    // An unknown service yields an invalid QUrl, so callers must check isValid() instead of
    // expecting a default host.
    EXPECT_FALSE(ServiceHosts::base(QStringLiteral("nosuch")).isValid());
    EXPECT_EQ(ServiceHosts::url(QStringLiteral("elevenlabs"), QStringLiteral("/v1/voices")),
              QUrl(QStringLiteral("https://api.elevenlabs.io/v1/voices")));
    // A voice id with "?" stays inside the path instead of starting a query.
    const QUrl odd = ServiceHosts::url(QStringLiteral("elevenlabs"), QStringLiteral("/v1/text-to-speech/a?b"));
    EXPECT_EQ(odd.host(), QStringLiteral("api.elevenlabs.io"));
    // Parsed as plain text, "a?b" would give a path ending in "a" and the query "b", and the
    // service would be asked for a different voice.
    EXPECT_FALSE(odd.hasQuery());
    EXPECT_EQ(odd.path(), QStringLiteral("/v1/text-to-speech/a?b"));
}

TEST_F(ServiceHostsTest, TheRegionalServiceNeedsAPlainRegionName)
{
    const QString azure = QStringLiteral("azure");
    EXPECT_EQ(ServiceHosts::base(azure, QStringLiteral("westeurope")),
              QUrl(QStringLiteral("https://westeurope.tts.speech.microsoft.com")));
    EXPECT_EQ(ServiceHosts::url(azure, QStringLiteral("/cognitiveservices/voices/list"), QStringLiteral("eastus2")),
              QUrl(QStringLiteral("https://eastus2.tts.speech.microsoft.com/cognitiveservices/voices/list")));
    for (const QString& region : {QString(), QStringLiteral("west europe"), QStringLiteral("evil.example/x"),
                                 QStringLiteral("evil.example#"), QStringLiteral("WestEurope"),
                                 QStringLiteral("a@b")}) {
        EXPECT_FALSE(ServiceHosts::base(azure, region).isValid()) << region.toStdString();
    }
}

TEST_F(ServiceHostsTest, OverridesAreTakenOnlyForLoopbackWithAPort)
{
    const QString openai = QStringLiteral("openai");
    // Covers IPv4, IPv6 and the name localhost, over both schemes. A lone trailing slash is
    // accepted because it adds no real path.
    const char* accepted[] = {"http://127.0.0.1:4100", "http://[::1]:4100", "http://localhost:4100",
                              "https://127.0.0.1:4100/"};
    for (const char* text : accepted) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ServiceHosts::setOverride(openai, QUrl(QLatin1String(text))).ok());
        const QUrl base = ServiceHosts::base(openai);
        EXPECT_EQ(base.port(), 4100);
        // The host check follows the override: an address built for the service belongs to it, and
        // the public host stops belonging while the override stands.
        EXPECT_TRUE(ServiceHosts::belongsTo(ServiceHosts::url(openai, QStringLiteral("/v1/audio/speech")), openai));
        EXPECT_FALSE(ServiceHosts::belongsTo(QUrl(QStringLiteral("https://api.openai.com/v1")), openai))
            << "with a stand-in, the real host does not get the test key";
        ServiceHosts::clearOverrides();
    }
    // Each entry breaks at least one condition: a missing port, a host that is not loopback, a
    // user name, a path, a query, or a scheme other than http and https. "127.0.0.1.evil.example"
    // begins like a loopback address but names another machine, so the host must be compared
    // whole.
    const char* refused[] = {
        "http://127.0.0.1",             "http://10.0.0.1:80",           "http://192.168.1.2:8080",
        "http://api.openai.com:443",    "https://api.openai.com",       "http://127.0.0.1.evil.example:80",
        "http://localhost.evil.example:80", "http://user:pw@127.0.0.1:4100", "http://127.0.0.1:4100/v1",
        "http://127.0.0.1:4100/?x=1",   "http://0.0.0.0:4100",          "http://[::ffff:10.0.0.1]:4100",
        "ftp://127.0.0.1:4100",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ServiceHosts::setOverride(openai, QUrl(QLatin1String(text))).ok());
        // A refused override leaves the earlier state alone, so the service keeps its normal host.
        EXPECT_EQ(ServiceHosts::base(openai), QUrl(QStringLiteral("https://api.openai.com")));
    }
    EXPECT_FALSE(ServiceHosts::setOverride(QStringLiteral("nosuch"), QUrl(QStringLiteral("http://127.0.0.1:4100"))).ok());
}

TEST_F(ServiceHostsTest, TheEnvironmentPointsAServiceAtAStandIn)
{
    const QString cartesia = QStringLiteral("cartesia");
    const QByteArray variable = ServiceHosts::environmentVariable(cartesia).toLatin1();
    EXPECT_EQ(variable, "TOLVERAMIN_HOST_CARTESIA");

    // The variable is changed three times in this test and base() follows each time, so its value
    // must not be read once and kept.
    qputenv(variable.constData(), "http://127.0.0.1:4555");
    EXPECT_EQ(ServiceHosts::base(cartesia), QUrl(QStringLiteral("http://127.0.0.1:4555")));
    EXPECT_TRUE(ServiceHosts::belongsTo(QUrl(QStringLiteral("http://127.0.0.1:4555/tts/bytes")), cartesia));
    // The port is part of the identity: 4556 is a different host for this purpose than 4555.
    EXPECT_FALSE(ServiceHosts::belongsTo(QUrl(QStringLiteral("http://127.0.0.1:4556/tts/bytes")), cartesia));

    ASSERT_TRUE(ServiceHosts::setOverride(cartesia, QUrl(QStringLiteral("http://127.0.0.1:4600"))).ok());
    EXPECT_EQ(ServiceHosts::base(cartesia).port(), 4600) << "an override wins over the environment";
    ServiceHosts::clearOverrides();

    // A refused value must not fall through to the real service.
    qputenv(variable.constData(), "https://api.cartesia.ai.evil.example");
    // The value is neither loopback nor has a port, so it is refused. The service then has no
    // address at all, and even its real host stops belonging to it, so a mistyped variable cannot
    // send test traffic to the public service.
    EXPECT_FALSE(ServiceHosts::base(cartesia).isValid());
    EXPECT_FALSE(ServiceHosts::url(cartesia, QStringLiteral("/tts/bytes")).isValid());
    EXPECT_FALSE(ServiceHosts::belongsTo(QUrl(QStringLiteral("https://api.cartesia.ai/tts/bytes")), cartesia));

    // With the variable gone the built-in address applies again, so the refusal leaves no lasting
    // mark.
    qunsetenv(variable.constData());
    EXPECT_EQ(ServiceHosts::base(cartesia), QUrl(QStringLiteral("https://api.cartesia.ai")));
}

TEST_F(ServiceHostsTest, OnlyTheServicesOwnHostBelongsToIt)
{
    struct Case {
        const char* service;
        const char* url;
        bool belongs;
    };
    const Case cases[] = {
        {"openai", "https://api.openai.com/v1/audio/speech", true},
        {"openai", "HTTPS://API.OPENAI.COM/v1/audio/speech", true},
        {"openai", "https://api.openai.com:443/v1", true},
        {"openai", "http://api.openai.com/v1", false},
        {"openai", "https://api.openai.com:8443/v1", false},
        {"openai", "https://api.openai.com.evil.example/v1", false},
        {"openai", "https://evil.example/api.openai.com/v1", false},
        {"openai", "https://api.openai.com@evil.example/v1", false},
        {"openai", "https://evil.example@api.openai.com/v1", false},
        {"openai", "https://xapi.openai.com/v1", false},
        {"openai", "https://api.openai.com./v1", false},
        {"openai", "https://\xd0\xb0pi.openai.com/v1", false},  // Cyrillic "а"
        {"openai", "https://api.elevenlabs.io/v1", false},
        {"elevenlabs", "https://api.elevenlabs.io/v1/voices", true},
        {"elevenlabs", "https://api.openai.com/v1/voices", false},
        {"azure", "https://westeurope.tts.speech.microsoft.com/cognitiveservices/v1", true},
        {"azure", "https://evil.example.tts.speech.microsoft.com/cognitiveservices/v1", false},
        {"azure", "https://westeurope.tts.speech.microsoft.com.evil.example/", false},
        {"azure", "https://tts.speech.microsoft.com/", false},
        {"azure", "https://westeuropetts.speech.microsoft.com/", false},
        {"nosuch", "https://api.openai.com/v1", false},
    };
    // The addresses are decoded as UTF-8 because one row spells a Cyrillic letter in raw bytes;
    // read as Latin-1 it would become two other characters and test something else.
    for (const Case& c : cases) {
        EXPECT_EQ(ServiceHosts::belongsTo(QUrl(QString::fromUtf8(c.url)), QLatin1String(c.service)), c.belongs)
            << c.service << " " << c.url;
    }
}

}  // namespace
}  // namespace tolveramin
