/*
 * Serves scripted HTTP answers on loopback and logs what was asked. Each request runs through
 * Impl::serve(): it is recorded, matched to a route, delayed if the answer says so, then sent as a
 * plain, chunked or deliberately cut-off body. One mutex guards the routes, the log, the open
 * gates and the stop flag, which tests and server threads share. One condition variable ends the
 * waits inside answers, both when a gate opens and when the destructor sets the stop flag.
 */
#include "fakes/fake_http_server.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tolveramin {
namespace {

using namespace std::chrono_literals;

// A held chunk waits at most this long for its gate, so a test that forgets to open it fails
// instead of hanging.
constexpr auto kGateWait = 10s;

struct Route {
    QByteArray method;  // upper case, or "*"
    QString path;
    FakeHttpServer::Handler handler;

    bool matches(const QByteArray& m, const QString& p) const
    {
        if (method != "*" && method != m)
            return false;
        if (path.endsWith(QLatin1Char('*')))
            return p.startsWith(QStringView(path).chopped(1));
        return p == path;
    }
};

// The explicit length keeps zero bytes inside binary bodies; building from the pointer alone would
// stop at the first one.
std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace

FakeHttpAnswer FakeHttpAnswer::json(const QByteArray& body, int status)
{
    return bytes(body, "application/json", status);
}

FakeHttpAnswer FakeHttpAnswer::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    FakeHttpAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.headers.set("Content-Type", contentType);
    return answer;
}

struct FakeHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    QList<Route> routes;
    QList<FakeHttpRequest> requests;
    // Names are never removed, so a gate opened before its chunk is reached does not hold it, and
    // one name releases every chunk that uses it.
    QList<QString> openGates;

    // Sleeps for `pause` unless the server stops first; false when it stops.
    bool pause(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        // record() and openGate() notify the same variable, so the predicate is what keeps an
        // unrelated wake-up from cutting the pause short.
        wake.wait_for(lock, pause, [this] { return stopping; });
        return !stopping;
    }

    bool waitForGate(const QString& gate)
    {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, kGateWait, [&] { return stopping || openGates.contains(gate); });
        // Only stopping gives false. When the wait times out the result is still true, and the
        // chunk goes out with its gate closed.
        return !stopping;
    }

    FakeHttpRequest record(const httplib::Request& req)
    {
        FakeHttpRequest request;
        request.method = QByteArray::fromStdString(req.method).toUpper();
        request.path = QString::fromStdString(req.path);
        const QByteArray target = QByteArray::fromStdString(req.target);
        request.target = target;
        // The query is cut from the raw target: for "/a%20b?x=1" the mark is at 6 and "x=1" is
        // parsed, while the target keeps its encoding.
        const qsizetype mark = target.indexOf('?');
        if (mark >= 0)
            request.query = QUrlQuery(QString::fromUtf8(target.mid(mark + 1)));
        for (const auto& [name, value] : req.headers) {
            // cpp-httplib files the peer's addresses among the headers; no client sent them.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            request.headers.add(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        request.body = QByteArray::fromStdString(req.body);
        for (const auto& [name, part] : req.files)
            request.form.append({QByteArray::fromStdString(part.name), QByteArray::fromStdString(part.filename),
                                 QByteArray::fromStdString(part.content_type), QByteArray::fromStdString(part.content)});
        {
            // The request is logged before its handler is looked up, so a handler that reads the
            // log finds its own request there.
            std::lock_guard lock(mutex);
            requests.append(request);
        }
        wake.notify_all();
        return request;
    }

    FakeHttpAnswer answerFor(const FakeHttpRequest& request)
    {
        // The handler is copied under the lock but called after it is released. The mutex is not
        // recursive, so a handler that adds a route, opens a gate or reads the log would otherwise
        // deadlock.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            // handle() appends, so walking backwards lets a later route override an earlier one
            // for the same path.
            for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
                if (it->matches(request.method, request.path)) {
                    handler = it->handler;
                    break;
                }
            }
        }
        if (!handler) {
            return FakeHttpAnswer::bytes("no fake route for " + request.method + ' ' + request.path.toUtf8(),
                                         "text/plain", 404);
        }
        return handler(request);
    }

    void serve(const httplib::Request& req, httplib::Response& res)
    {
        const FakeHttpRequest request = record(req);
        const FakeHttpAnswer answer = answerFor(request);
        // The handler has already run by now; the delay holds back only its answer. A server that
        // stops meanwhile replies 503 instead.
        if (!pause(answer.delay)) {
            res.status = 503;
            return;
        }
        res.status = answer.status;
        std::string contentType = "application/octet-stream";
        for (const auto& [name, value] : answer.headers.fields()) {
            // The content type is passed to the library together with the body, and the length is
            // left for it to work out, so neither is copied as an ordinary header.
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                contentType = toStd(value);
            else if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                res.headers.emplace(toStd(name), toStd(value));
        }

        if (!answer.chunks.isEmpty()) {
            // The library calls this provider after serve() has returned, so the chunks are
            // captured by value; `answer` is gone by then. `this` stays valid because the
            // destructor joins the server thread before Impl is freed.
            res.set_chunked_content_provider(
                contentType, [this, chunks = answer.chunks, broken = answer.closeMidBody](
                                 std::size_t, httplib::DataSink& sink) {
                    for (const FakeHttpChunk& chunk : chunks) {
                        if (!pause(chunk.pauseBefore))
                            return false;
                        if (!chunk.gate.isEmpty() && !waitForGate(chunk.gate))
                            return false;
                        if (!chunk.data.isEmpty() && !sink.write(chunk.data.constData(), std::size_t(chunk.data.size())))
                            return false;
                    }
                    if (broken)
                        return false;  // no closing chunk: the client sees the stream cut off
                    sink.done();
                    return true;
                });
        } else if (answer.closeMidBody) {
            // The full size is announced but half is sent, rounded down: a 5-byte body sends 2
            // bytes, and a 1-byte body sends none before the connection breaks.
            res.set_content_provider(
                std::size_t(answer.body.size()), contentType,
                [body = answer.body](std::size_t, std::size_t, httplib::DataSink& sink) {
                    const std::size_t half = std::size_t(body.size()) / 2;
                    if (half > 0)
                        sink.write(body.constData(), half);
                    return false;
                });
        } else if (!answer.body.isEmpty() || answer.headers.contains("Content-Type")) {
            res.set_content(toStd(answer.body), contentType);
        }
    }
};

FakeHttpServer::FakeHttpServer() : d(std::make_unique<Impl>())
{
    // One request per connection: a client's idle keep-alive connection would otherwise hold
    // a server thread, and the destructor, for seconds.
    d->server.set_keep_alive_max_count(1);
    d->server.set_read_timeout(2, 0);
    d->server.set_write_timeout(2, 0);
    // The raw pointer is enough: Impl lives on the heap at a fixed address and outlasts the server
    // thread.
    const auto serve = [impl = d.get()](const httplib::Request& req, httplib::Response& res) {
        impl->serve(req, res);
    };
    // The library does no routing of its own here: each registered method sends every path to
    // serve(), and answerFor() decides, including the 404.
    const std::string any = ".*";
    d->server.Get(any, serve);
    d->server.Post(any, serve);
    d->server.Put(any, serve);
    d->server.Patch(any, serve);
    d->server.Delete(any, serve);
    d->server.Options(any, serve);

    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("fake http server: cannot bind 127.0.0.1");
    d->thread = std::thread([impl = d.get()] { impl->server.listen_after_bind(); });
    // stop() only ends a server that is already running, so wait for that before anyone can
    // destroy this one. The socket listens since bind_to_any_port, so no request is lost.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(1ms);
}

FakeHttpServer::~FakeHttpServer()
{
    {
        // Setting the flag under the mutex means a waiter cannot test it, miss the notification
        // and then sleep on. Waking the waiters comes before the join, which would otherwise last
        // until their pauses or gate waits ran out.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

quint16 FakeHttpServer::port() const
{
    return quint16(d->port);
}

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->port));
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeHttpServer::answer(const QByteArray& method, const QString& path, FakeHttpAnswer answer)
{
    handle(method, path, [answer = std::move(answer)](const FakeHttpRequest&) { return answer; });
}

void FakeHttpServer::handle(const QByteArray& method, const QString& path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    // record() upper-cases the method too, so matches() can compare exactly: a route added as
    // "post" is stored as "POST".
    d->routes.append(Route{method.toUpper(), path, std::move(handler)});
}

void FakeHttpServer::openGate(const QString& name)
{
    {
        std::lock_guard lock(d->mutex);
        d->openGates.append(name);
    }
    d->wake.notify_all();
}

QList<FakeHttpRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(d->mutex);
    // The caller gets a snapshot; requests that arrive later do not appear in it.
    return d->requests;
}

qsizetype FakeHttpServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return d->requests.size();
}

void FakeHttpServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    // Only the log is emptied; routes and opened gates stay as they are.
    d->requests.clear();
}

}  // namespace tolveramin
