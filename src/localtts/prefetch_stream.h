#pragma once

#include "core/cancel_token.h"
#include "core/http_client.h"
#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <mutex>
#include <optional>

namespace tolveramin {

// One line of the local voice server fetched ahead of its turn: the "/speak" answer is kept
// as it arrives (its rate, its bytes, its end), so the player can start it later from what
// has arrived and follow what still comes. Made for one line and dropped after.
//
// The transfer runs on the thread that calls start() (the main thread). The history and the
// listener are guarded by one lock; the listener is called under it and must only post work.
class PrefetchStream : public QObject {
    Q_OBJECT
public:
    struct Event {
        enum class Kind { Format, Data, End };
        Kind kind = Kind::Data;
        double rate = 0;                 // Format: the answer's sample rate
        QByteArray bytes;                // Data
        std::optional<Failure> error;    // End: none for a complete answer
    };
    using Listener = std::function<void(const Event&)>;

    explicit PrefetchStream(QObject* parent = nullptr);
    ~PrefetchStream() override;

    // Starts the request; nothing when the stream has already ended.
    void start(HttpRequest request);
    // Cancels a running transfer (its end then carries a Cancelled failure); without one,
    // ends the stream with a Cancelled failure at once. Nothing when already ended.
    void cancel();
    // Returns when the stream has ended (at once when it already has).
    QCoro::Task<void> waitDone();
    [[nodiscard]] bool isDone() const;

    // Under the lock: hands the events so far to `replay`, then makes `listener` receive every
    // later one. Both must only post work elsewhere.
    void attach(const std::function<void(const QList<Event>&)>& replay, Listener listener);

    // The sample rate of a "/speak" answer: "X-Sample-Rate", 24000 when missing or not a
    // number. A number outside what can be played is kept, so that the line fails.
    [[nodiscard]] static double sampleRateOf(const HttpHeaders& headers);
    // The error of a failed answer: "Локальный движок: ошибка <status>. <first 200 characters>".
    [[nodiscard]] static Failure serverError(int status, const QByteArray& body);
    // An error body is kept up to this size; the rest is not read into memory.
    static constexpr qsizetype kErrorBodyLimit = 4096;

signals:
    void ended();

private:
    void emitEvent(Event event);
    QCoro::Task<void> transfer(HttpRequest request, CancelToken cancel);

    mutable std::mutex m_lock;  // guards everything below
    QList<Event> m_history;
    Listener m_listener;
    bool m_done = false;
    bool m_started = false;
    int m_status = 0;
    QByteArray m_errorBody;
    CancelSource m_cancel;
};

}  // namespace tolveramin
