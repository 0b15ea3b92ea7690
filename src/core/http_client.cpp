#include "core/http_client.h"

#include "core/diagnostics.h"
#include "core/service_hosts.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace tolveramin {
namespace {

using namespace std::chrono_literals;

// How often a waiting request looks at its cancel token: short enough that a cancelled
// request ends before anyone notices, long enough to cost nothing.
constexpr auto kCancelPoll = 20ms;

const char* const kUnreachableText = "Нет связи с сервисом. Проверь подключение к интернету.";
const char* const kBrokenText = "Связь с сервисом прервалась. Попробуй ещё раз.";
const char* const kTimedOutText = "Сервис не ответил вовремя.";
const char* const kCancelledText = "Запрос отменён.";
const char* const kRefusedText = "Запрос не отправлен: неверный адрес сервиса.";
const char* const kHostNotFoundMark = "host not found";

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Loopback (our voice server, test fakes) never goes through a proxy: the voice server's
// token must not leave the machine. Everything else uses the system's proxy settings.
class ProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (isLoopbackHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// "POST https://api.openai.com/v1/audio/speech": the query may carry a key, so it is left out.
QString describe(const HttpRequest& request)
{
    const QString address = request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                                 | QUrl::RemoveFragment | QUrl::FullyEncoded);
    return Diagnostics::escaped(QString::fromLatin1(request.method) + QLatin1Char(' ') + address);
}

Failure failure(FailureKind kind, const char* userText, const QString& where, const QString& what)
{
    return Failure{kind, QString::fromUtf8(userText), QStringLiteral("http: %1: %2").arg(where, what)};
}

QString errorName(QNetworkReply::NetworkError error)
{
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QString::number(int(error));
}

// Errors that Qt raises for an answer that did arrive (4xx, 5xx): the answer is the result.
bool isAnswerError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499);
}

Failure transportFailure(QNetworkReply::NetworkError error, bool answerStarted, const QString& where)
{
    const QString name = errorName(error);
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // what Qt's transfer time-out reports
        return failure(FailureKind::TimedOut, kTimedOutText, where,
                       QStringLiteral("no data within the transfer time-out (%1)").arg(name));
    case QNetworkReply::HostNotFoundError:
        return failure(FailureKind::ServiceUnreachable, kUnreachableText, where,
                       QStringLiteral("%1 (%2)").arg(QLatin1String(kHostNotFoundMark), name));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownNetworkError:
        return failure(FailureKind::ServiceUnreachable, kUnreachableText, where,
                       QStringLiteral("no connection (%1)").arg(name));
    default:
        break;
    }
    if (int(error) >= 101 && int(error) <= 199)
        return failure(FailureKind::ServiceUnreachable, kUnreachableText, where,
                       QStringLiteral("proxy failed (%1)").arg(name));
    return failure(FailureKind::ServiceUnreachable, kBrokenText, where,
                   QStringLiteral("%1 (%2)")
                       .arg(answerStarted ? QStringLiteral("answer broken off")
                                          : QStringLiteral("connection broken"),
                            name));
}

HttpResponse headOf(QNetworkReply& reply)
{
    HttpResponse head;
    head.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        head.headers.add(name, value);
    return head;
}

QNetworkRequest::RedirectPolicy redirectPolicy(const HttpRequest& request)
{
    if (request.redirects == HttpRedirects::None)
        return QNetworkRequest::ManualRedirectPolicy;
    if (request.redirects == HttpRedirects::Any && request.keyService.isEmpty())
        return QNetworkRequest::NoLessSafeRedirectPolicy;
    return QNetworkRequest::SameOriginRedirectPolicy;
}

QNetworkRequest toQt(const HttpRequest& request)
{
    QNetworkRequest q(request.url);
    // Fields of one name go out as one comma-joined field, which HTTP treats as the same.
    QList<QByteArray> names;
    for (const auto& [name, value] : request.headers.fields()) {
        const auto known = std::find_if(names.cbegin(), names.cend(),
                                        [&](const QByteArray& n) { return sameName(n, name); });
        if (known == names.cend()) {
            names.append(name);
            q.setRawHeader(name, value);
        } else {
            q.setRawHeader(*known, q.rawHeader(*known) + ", " + value);
        }
    }
    // Without this Qt labels any body a form; a caller that knows better sets its own type.
    if (!request.body.isEmpty() && !request.headers.contains("Content-Type"))
        q.setRawHeader("Content-Type", "application/octet-stream");
    q.setTransferTimeout(int(std::max<qint64>(0, request.transferTimeout.count())));
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirectPolicy(request));
    // No service we speak to uses cookies; keeping none means no state leaks between requests.
    q.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    q.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return q;
}

QNetworkReply* start(QNetworkAccessManager& manager, const HttpRequest& request)
{
    const QNetworkRequest q = toQt(request);
    const QByteArray method = request.method.toUpper();
    if (method == "GET" && request.body.isEmpty())
        return manager.get(q);
    if (method == "HEAD")
        return manager.head(q);
    if (method == "POST")
        return manager.post(q, request.body);
    if (method == "PUT")
        return manager.put(q, request.body);
    if (method == "DELETE" && request.body.isEmpty())
        return manager.deleteResource(q);
    return manager.sendCustomRequest(q, method, request.body);
}

std::optional<Failure> refusal(const HttpRequest& request, const QString& where)
{
    const QUrl& url = request.url;
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return failure(FailureKind::InvalidInput, kRefusedText, where, QStringLiteral("not an http(s) address"));
    if (!url.userInfo().isEmpty())
        return failure(FailureKind::InvalidInput, kRefusedText, where,
                       QStringLiteral("address with a user name refused"));
    if (request.method.isEmpty()
        || !std::all_of(request.method.cbegin(), request.method.cend(),
                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }))
        return failure(FailureKind::InvalidInput, kRefusedText, where, QStringLiteral("bad method"));
    if (!request.keyService.isEmpty() && !ServiceHosts::belongsTo(url, request.keyService))
        return failure(FailureKind::InvalidInput, kRefusedText, where,
                       QStringLiteral("a key of %1 is not sent to this address")
                           .arg(Diagnostics::escaped(request.keyService)));
    return std::nullopt;
}

struct DeleteLater {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

thread_local HttpClient* t_shared[HttpClient::kLanes] = {};

}  // namespace

// --- HttpHeaders ---

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) : m_fields(fields) {}

std::optional<QByteArray> HttpHeaders::find(QByteArrayView name) const
{
    for (const auto& [n, v] : m_fields) {
        if (sameName(n, name))
            return v;
    }
    return std::nullopt;
}

QByteArray HttpHeaders::value(QByteArrayView name) const
{
    return find(name).value_or(QByteArray());
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value)
{
    remove(name);
    m_fields.append({name, value});
}

void HttpHeaders::add(const QByteArray& name, const QByteArray& value)
{
    m_fields.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_fields.removeIf([&](const Field& f) { return sameName(f.first, name); });
}

// --- HttpRequest ---

HttpRequest HttpRequest::get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest HttpRequest::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.headers.set("Content-Type", contentType);
    return request;
}

// --- HttpClient ---

HttpClient::HttpClient() : m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setProxyFactory(new ProxyFactory);  // the manager owns it
}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared() { return shared(0); }

HttpClient& HttpClient::shared(std::size_t lane)
{
    lane = std::min(lane, kLanes - 1);
    HttpClient*& client = t_shared[lane];
    if (!client) {
        const bool firstOfThread = std::none_of(std::begin(t_shared), std::end(t_shared), [](HttpClient* c) { return c; });
        client = new HttpClient;
        QThread* thread = QThread::currentThread();
        QCoreApplication* app = QCoreApplication::instance();
        if (app && thread == app->thread()) {
            // Before the application object goes, while Qt's networking still stands; one
            // routine for every lane, added with the thread's first client.
            if (firstOfThread)
                qAddPostRoutine([] {
                    for (HttpClient*& made : t_shared) {
                        delete made;
                        made = nullptr;
                    }
                });
        } else {
            QObject::connect(
                thread, &QThread::finished, thread,
                [lane] {
                    delete t_shared[lane];
                    t_shared[lane] = nullptr;
                },
                Qt::DirectConnection);
        }
    }
    return *client;
}

bool HttpClient::isHostNotFound(const Failure& failure)
{
    return failure.kind == FailureKind::ServiceUnreachable
        && failure.logText.contains(QLatin1String(kHostNotFoundMark));
}

QCoro::Task<Result<HttpResponse>> HttpClient::send(HttpRequest request, CancelToken cancel)
{
    co_return co_await exchange(std::move(request), nullptr, std::move(cancel));
}

QCoro::Task<Result<HttpResponse>> HttpClient::stream(HttpRequest request, HttpStreamHandlers handlers,
                                                     CancelToken cancel)
{
    co_return co_await exchange(std::move(request),
                                std::make_shared<HttpStreamHandlers>(std::move(handlers)),
                                std::move(cancel));
}

QCoro::Task<Result<HttpResponse>> HttpClient::exchange(HttpRequest request,
                                                       std::shared_ptr<HttpStreamHandlers> handlers,
                                                       CancelToken cancel)
{
    const QString where = describe(request);
    if (auto refused = refusal(request, where))
        co_return *refused;
    if (cancel.isCancelled())
        co_return failure(FailureKind::Cancelled, kCancelledText, where, QStringLiteral("cancelled before sending"));

    std::unique_ptr<QNetworkReply, DeleteLater> reply(start(*m_manager, request));
    bool headDelivered = false;
    qint64 received = 0;  // the body's bytes read so far
    // Connections die with this object, before the locals they use.
    QObject connections;
    if (handlers) {
        // The head goes out with the first body bytes (or at the end), not on Qt's
        // metaDataChanged, which also fires for a redirect that is then followed.
        auto deliverHead = [&] {
            if (headDelivered || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return;
            headDelivered = true;
            if (handlers->onHead)
                handlers->onHead(headOf(*reply));
        };
        auto deliverBody = [&, deliverHead] {
            deliverHead();
            const QByteArray chunk = reply->readAll();
            received += chunk.size();
            if (!chunk.isEmpty() && handlers->onChunk)
                handlers->onChunk(chunk);
        };
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &connections, deliverBody);
    }

    const QDeadlineTimer deadline = request.totalTimeout.count() > 0
        ? QDeadlineTimer(request.totalTimeout)
        : QDeadlineTimer(QDeadlineTimer::Forever);
    enum class Stop { No, Cancelled, Deadline } stop = Stop::No;
    // One watch timer aborts the reply on cancel or at the deadline; the coroutine awaits
    // only `finished`, which abort() emits too. (A timed wait on the reply would leave a
    // connection behind on every time-out that fires into a dead awaiter later.)
    QTimer watch;
    watch.setInterval(kCancelPoll);
    QObject::connect(&watch, &QTimer::timeout, &connections, [&] {
        if (reply->isFinished() || stop != Stop::No)
            return;
        if (cancel.isCancelled())
            stop = Stop::Cancelled;
        else if (deadline.hasExpired())
            stop = Stop::Deadline;
        if (stop != Stop::No)
            reply->abort();
    });
    if (!reply->isFinished()) {
        if (!deadline.isForever())
            watch.setInterval(std::clamp(std::chrono::milliseconds(deadline.remainingTime()), 1ms,
                                         std::chrono::milliseconds(kCancelPoll)));
        watch.start();
        co_await qCoro(reply.get(), &QNetworkReply::finished);
        watch.stop();
    }

    if (stop == Stop::Cancelled)
        co_return failure(FailureKind::Cancelled, kCancelledText, where, QStringLiteral("cancelled"));
    if (stop == Stop::Deadline)
        co_return failure(FailureKind::TimedOut, kTimedOutText, where,
                          QStringLiteral("not done within %1 ms").arg(request.totalTimeout.count()));

    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A refused cross-origin redirect comes back as the 3xx answer it was.
    const bool keptRedirect = error == QNetworkReply::InsecureRedirectError && answered;
    if (error != QNetworkReply::NoError && !(answered && isAnswerError(error)) && !keptRedirect)
        co_return transportFailure(error, answered, where);
    if (!answered)
        co_return failure(FailureKind::ServiceUnreachable, kBrokenText, where, QStringLiteral("no HTTP answer"));

    HttpResponse response = headOf(*reply);
    if (handlers) {
        if (!headDelivered && handlers->onHead) {
            headDelivered = true;
            handlers->onHead(response);
        }
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (!rest.isEmpty() && handlers->onChunk)
            handlers->onChunk(rest);
    } else {
        response.body = reply->readAll();
        received = response.body.size();
    }
    // A connection closed in the middle of a short body can end the reply without an error;
    // an answer shorter than the length it declared is cut off, not whole. (A body Qt
    // decompresses loses its declared length; a HEAD or 204/304 answer declares one it has
    // no body for.)
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && received < declared.toLongLong() && request.method != "HEAD" && response.status != 204
        && response.status != 304) {
        co_return failure(FailureKind::ServiceUnreachable, kBrokenText, where,
                          QStringLiteral("answer cut off after %1 of %2 bytes").arg(received).arg(declared.toLongLong()));
    }
    co_return response;
}

}  // namespace tolveramin
