#pragma once

#include "core/cancel_token.h"
#include "core/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tolveramin {

// HTTP header fields in the order they were added or received. Names compare without regard
// to ASCII case, as HTTP says; values are kept byte for byte. Values may carry keys: nothing
// that logs or reports a request prints them.
class HttpHeaders {
public:
    using Field = QPair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // The value of the first field with this name, or none.
    [[nodiscard]] std::optional<QByteArray> find(QByteArrayView name) const;
    // The value of the first field with this name, or an empty value.
    [[nodiscard]] QByteArray value(QByteArrayView name) const;
    [[nodiscard]] bool contains(QByteArrayView name) const { return find(name).has_value(); }

    // Replaces every field of this name with one field (added at the end when there was none).
    void set(const QByteArray& name, const QByteArray& value);
    // Adds a field and keeps earlier ones of the same name.
    void add(const QByteArray& name, const QByteArray& value);
    void remove(QByteArrayView name);

    [[nodiscard]] const QList<Field>& fields() const { return m_fields; }
    [[nodiscard]] bool isEmpty() const { return m_fields.isEmpty(); }

    friend bool operator==(const HttpHeaders&, const HttpHeaders&) = default;

private:
    QList<Field> m_fields;
};

// Which redirects a request follows. A followed redirect carries the request's headers (and
// with them any key) to the new address, so only same-origin ones are followed by default.
enum class HttpRedirects {
    SameOrigin,  // same scheme, host and port; any other redirect comes back as the 3xx answer
    Any,         // for downloads without a key (model files behind a CDN); never with a key
    None,        // every 3xx comes back as the answer
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Ends the request as timed out when no byte moves in either direction for this long (the
    // usual meaning of a request's time-out). Zero: no limit.
    std::chrono::milliseconds transferTimeout{60'000};
    // The whole budget, from sending to the last body byte; zero: no limit. A streamed answer
    // that keeps trickling in passes no transfer time-out, but it does pass this.
    std::chrono::milliseconds totalTimeout{0};
    // Set when a header carries this service's key ("openai", see ServiceHosts): the request is
    // then refused unless its address is that service's own, and redirects stay same-origin.
    QString keyService;
    HttpRedirects redirects = HttpRedirects::SameOrigin;

    static HttpRequest get(const QUrl& url);
    static HttpRequest post(const QUrl& url, const QByteArray& body, const QByteArray& contentType);
};

// Any answer that arrived whole, whatever its status: judging the status is the caller's job.
struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;  // empty for a streamed exchange, whose body went to the handlers

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status <= 299; }
};

// Called on the client's thread while the exchange runs; they must not throw. The cancel token
// of the exchange is the way to stop it from inside a handler.
struct HttpStreamHandlers {
    // Once, as soon as the status and headers are known, before the first chunk (the body of
    // the HttpResponse is empty).
    std::function<void(const HttpResponse& head)> onHead;
    // Each piece of the body in order, as it arrives; pieces have no fixed size.
    std::function<void(QByteArrayView chunk)> onChunk;
};

// HTTP on QNetworkAccessManager, awaited as coroutines. A client and its requests belong to
// the thread that made the client; `shared()` gives each thread (the main thread normally) one
// client. The client must outlive the requests it runs.
//
// Transport failures become a Failure: ServiceUnreachable (no connection, broken answer),
// TimedOut (either time-out of the request), Cancelled (the token), InvalidInput (the request
// was refused before anything was sent). The texts of a Failure name the method and the
// address without its query; request headers and bodies never appear in them. The client
// writes nothing to the log itself.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The calling thread's client, made on first use. The main thread's one lives until the
    // application object is destroyed; a QThread's one until that thread finishes.
    static HttpClient& shared();
    // Another client of the calling thread with connections of its own (Qt opens at most six
    // to one host per client), for requests that must not wait behind the ones of lane 0;
    // lane 0 is shared(). Lanes past the last give the last.
    static constexpr std::size_t kLanes = 4;
    static HttpClient& shared(std::size_t lane);

    // Sends the request and awaits the whole answer. The token is checked every few
    // milliseconds while waiting; cancelling aborts the request.
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel = {});

    // Like send(), but the body goes to the handlers as it arrives; the result holds the
    // status and headers. A connection lost after some chunks is a failure, though those
    // chunks were delivered.
    QCoro::Task<Result<HttpResponse>> stream(HttpRequest request, HttpStreamHandlers handlers,
                                             CancelToken cancel = {});

    // Whether the failure is a host name that could not be looked up (a mistyped region).
    [[nodiscard]] static bool isHostNotFound(const Failure& failure);

private:
    QCoro::Task<Result<HttpResponse>> exchange(HttpRequest request,
                                               std::shared_ptr<HttpStreamHandlers> handlers,
                                               CancelToken cancel);

    std::unique_ptr<QNetworkAccessManager> m_manager;
};

}  // namespace tolveramin
