#pragma once

#include "core/http_client.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

namespace tolveramin {

// One request as the fake received it.
struct FakeHttpRequest {
    QByteArray method;
    QString path;     // decoded, without the query
    QUrlQuery query;
    QByteArray target;  // the request target as it was sent: path and query, still encoded
    HttpHeaders headers;
    QByteArray body;  // empty for a multipart form, which the server reads into `form`
    // The parts of a "multipart/form-data" body, as the server read them; parts of one name
    // in their order.
    struct FormPart {
        QByteArray name, fileName, contentType, value;
    };
    QList<FormPart> form;
};

struct FakeHttpChunk {
    QByteArray data;
    std::chrono::milliseconds pauseBefore{0};
    // When set, the chunk is held back until the test calls openGate() with this name (or
    // until a few seconds have passed, so a broken test cannot hang): a test can then see a
    // chunk arrive while the answer is still open, without guessing at timing.
    QString gate;
};

// What a route answers. With `chunks` the body goes out in chunked encoding, one write per
// chunk, and `body` is ignored.
struct FakeHttpAnswer {
    int status = 200;
    HttpHeaders headers;  // "Content-Type" included; "Content-Length" is the server's job
    QByteArray body;
    std::chrono::milliseconds delay{0};  // before anything of the answer is sent
    QList<FakeHttpChunk> chunks;
    // Break the connection inside the body: a plain body announces its whole length and sends
    // only its first half; chunks are all sent but the final empty chunk never is.
    bool closeMidBody = false;

    static FakeHttpAnswer json(const QByteArray& body, int status = 200);
    static FakeHttpAnswer bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
};

// A loopback HTTP server for tests, bound to 127.0.0.1 on a port the system chose, serving on
// threads of its own. It records every request and answers from scripted routes; a request no
// route matches gets 404. Fakes of the cloud services are built on it.
//
// Routes and the request log may be changed and read from any thread while it runs. Handlers
// run on the server's threads. The destructor wakes every delayed or held answer and returns
// once the server's threads have ended.
class FakeHttpServer {
public:
    using Handler = std::function<FakeHttpAnswer(const FakeHttpRequest&)>;

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QUrl baseUrl() const;  // http://127.0.0.1:<port>
    [[nodiscard]] QUrl url(const QString& pathAndQuery) const;

    // `path` is matched exactly, or as a prefix when it ends in "*" ("/v1/text-to-speech/*").
    // The method is matched without regard to case; "*" matches any. The route added last wins.
    void answer(const QByteArray& method, const QString& path, FakeHttpAnswer answer);
    void handle(const QByteArray& method, const QString& path, Handler handler);

    void openGate(const QString& name);

    [[nodiscard]] QList<FakeHttpRequest> requests() const;
    [[nodiscard]] qsizetype requestCount() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tolveramin
