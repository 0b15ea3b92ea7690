/*
 * Keeps the events of one HTTP answer in a history and passes them on to a listener that may be
 * attached at any time. start() launches transfer(), whose handlers turn the head into a Format
 * event and the body into Data events. All of them go through emitEvent(), which lets nothing in
 * after the End event. A status other than 200 yields no Format or Data, only an End with the
 * error built from the stored body.
 */
#include "localtts/prefetch_stream.h"

#include <QCoroSignal>
#include <QPointer>

#include <cmath>

namespace tolveramin {

PrefetchStream::PrefetchStream(QObject* parent) : QObject(parent) {}

PrefetchStream::~PrefetchStream() { m_cancel.cancel(); }

double PrefetchStream::sampleRateOf(const HttpHeaders& headers)
{
    const auto value = headers.find("X-Sample-Rate");
    if (!value) return 24000;
    bool ok = false;
    const double rate = QString::fromLatin1(value->trimmed()).toDouble(&ok);
    return ok && !std::isnan(rate) ? rate : 24000;
}

Failure PrefetchStream::serverError(int status, const QByteArray& body)
{
    const QString text = QString::fromUtf8(body).left(200);
    return Failure{FailureKind::HttpStatus, QStringLiteral("Локальный движок: ошибка %1. ").arg(status) + text,
                   QStringLiteral("local speech: status %1").arg(status)};
}

bool PrefetchStream::isDone() const
{
    std::lock_guard lock(m_lock);
    return m_done;
}

void PrefetchStream::start(HttpRequest request)
{
    {
        std::lock_guard lock(m_lock);
        if (m_done || m_started) return;
        m_started = true;
    }
    transfer(std::move(request), m_cancel.token());
}

void PrefetchStream::cancel()
{
    bool started = false;
    {
        std::lock_guard lock(m_lock);
        if (m_done) return;
        started = m_started;
    }
    // Called with the lock released, because emitEvent() takes the same non-recursive mutex and
    // would deadlock if the transfer ended inside this call.
    if (started) {
        m_cancel.cancel();  // the transfer ends with a Cancelled failure
        return;
    }
    // The End event sets m_done, so a later start() does nothing.
    emitEvent(Event{Event::Kind::End, 0, {},
                    Failure{FailureKind::Cancelled, QString(), QStringLiteral("local speech: prefetch cancelled")}});
}

QCoro::Task<void> PrefetchStream::waitDone()
{
    if (isDone()) co_return;
    co_await qCoro(this, &PrefetchStream::ended);
}

void PrefetchStream::attach(const std::function<void(const QList<Event>&)>& replay, Listener listener)
{
    // Replay and registration share one lock, so an event between them can be neither lost nor
    // delivered twice. After the end the listener is not stored, as the replayed history already
    // contains End.
    std::lock_guard lock(m_lock);
    replay(m_history);
    if (!m_done) m_listener = std::move(listener);
}

void PrefetchStream::emitEvent(Event event)
{
    const bool end = event.kind == Event::Kind::End;
    {
        std::lock_guard lock(m_lock);
        if (m_done) return;
        m_history.append(event);
        if (m_listener) m_listener(event);
        if (end) {
            m_done = true;
            m_listener = nullptr;
        }
    }
    // Queued, so that a waiter resumes outside of whatever ended the stream.
    if (end) QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
}

QCoro::Task<void> PrefetchStream::transfer(HttpRequest request, CancelToken cancel)
{
    // The object may be destroyed while the request is running. The handlers and the code after
    // co_await check this pointer before they touch a member.
    QPointer<PrefetchStream> self(this);
    HttpStreamHandlers handlers;
    handlers.onHead = [self](const HttpResponse& head) {
        if (!self) return;
        {
            std::lock_guard lock(self->m_lock);
            self->m_status = head.status;
        }
        if (head.status == 200) self->emitEvent(Event{Event::Kind::Format, sampleRateOf(head.headers), {}, {}});
    };
    handlers.onChunk = [self](QByteArrayView chunk) {
        if (!self) return;
        int status = 0;
        {
            std::lock_guard lock(self->m_lock);
            status = self->m_status;
            if (status != 200) {
                // The part that still fits is kept: with 4000 bytes stored, a chunk of 200 adds
                // 96. Later chunks are dropped.
                const qsizetype room = kErrorBodyLimit - self->m_errorBody.size();
                if (room > 0) self->m_errorBody.append(chunk.first(std::min(room, chunk.size())));
                return;
            }
        }
        self->emitEvent(Event{Event::Kind::Data, 0, chunk.toByteArray(), {}});
    };
    const Result<HttpResponse> result = co_await HttpClient::shared().stream(std::move(request), handlers, cancel);
    if (!self) co_return;
    if (!result) {
        emitEvent(Event{Event::Kind::End, 0, {}, result.failure()});
        co_return;
    }
    if (result->status == 200) {
        emitEvent(Event{Event::Kind::End, 0, {}, std::nullopt});
        co_return;
    }
    QByteArray body;
    {
        std::lock_guard lock(m_lock);
        body = m_errorBody;
    }
    emitEvent(Event{Event::Kind::End, 0, {}, serverError(result->status, body)});
}

}  // namespace tolveramin
