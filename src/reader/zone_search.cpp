/*
 * Runs one zone search at a time as a coroutine on the main thread, with the finder itself on a
 * pool thread. A search passes through preparation, target, worker and outcome; m_generation tells
 * after a wait whether the search is still the current one. start() and cancel() both raise that
 * number, so an outdated search stops at its next check and publishes nothing. The shared m_alive
 * flag does the same for a destroyed object and must be tested before any member is read.
 */
#include "reader/zone_search.h"

#include "core/diagnostics.h"
#include "reader/zone_screenshot_source.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <chrono>
#include <memory>
#include <thread>

namespace tolveramin {

namespace {

// The pause between two shots, cut short by a cancel (checked every 50 ms).
void pause(double seconds, const CancelToken& cancel)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    // Sleeping for the smaller of 50 ms and the rest keeps the end exact: 0.12 s becomes about 50,
    // 50 and 20 ms. Zero or negative seconds return at once.
    while (!cancel.isCancelled() && steady_clock::now() < end)
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(50), end - steady_clock::now()));
}

}  // namespace

ZoneSearch::ZoneSearch(Deps deps, QObject* parent) : QObject(parent), m_deps(std::move(deps))
{
    // With one thread, a new search's worker waits in the queue until the cancelled one has
    // returned.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("tolveramin.zone-search"));
}

ZoneSearch::~ZoneSearch()
{
    *m_alive = false;
    // The alive flag is already false here, because processEvents() below can resume run(), which
    // must then end before it reads a member.
    m_cancel.cancel();
    // The worker may be waiting for a screenshot that the main thread takes: let it have it.
    while (!m_pool.waitForDone(10)) QCoreApplication::processEvents();
}

void ZoneSearch::start()
{
    m_cancel.reset();  // the search before ends without a word
    const quint64 generation = ++m_generation;
    setResult(std::nullopt);
    setProgress(0.0);
    run(generation, m_cancel.token());
}

void ZoneSearch::cancel()
{
    m_cancel.cancel();
    // Raising the number makes queued progress reports and the waiting run() outdated, so neither
    // can undo the reset below.
    ++m_generation;
    setProgress(std::nullopt);
}

QCoro::Task<void> ZoneSearch::run(quint64 generation, CancelToken cancel)
{
    const std::shared_ptr<bool> alive = m_alive;
    const Result<void> prepared = co_await m_deps.prepare();
    if (!*alive || generation != m_generation) co_return;  // cancelled, or a newer search took over
    const std::optional<CaptureTarget> target = prepared.ok() ? m_deps.target() : std::nullopt;
    if (!prepared.ok() || !target) {
        // A successful preparation can still leave no picture; only then is the fixed text used
        // instead of the failure's own.
        setResult(prepared.ok() ? kNoFrame : prepared.failure().userText);
        setProgress(std::nullopt);
        emit finished();
        co_return;
    }
    // Read here on the main thread and copied, so the worker keeps one mode for the whole search.
    const bool anywhere = m_deps.videoMode();

    // QPromise can be moved but not copied; the shared pointer lets the worker's lambda hold it.
    auto promise = std::make_shared<QPromise<std::optional<ZoneFinder::Zone>>>();
    QFuture<std::optional<ZoneFinder::Zone>> found = promise->future();
    promise->start();
    std::function<void(double)> wait = m_deps.wait;
    if (!wait) wait = [cancel](double seconds) { pause(seconds, cancel); };
    m_pool.start([this, promise, target = *target, anywhere, cancel, generation, wait] {
        CaptureScreenshots screenshots(m_deps.backend, target);
        const ZoneFinder::Search search{
            screenshots, m_deps.recognizer,
            [this, generation](double progress) {
                // The destructor waits for this worker, so `this` outlives the call.
                QMetaObject::invokeMethod(
                    this, [this, generation, progress] {
                        // Runs later on the main thread. If search 1 was cancelled, m_generation
                        // is 2 and its late report is dropped.
                        if (generation == m_generation) setProgress(progress);
                    },
                    Qt::QueuedConnection);
            },
            wait, cancel};
        promise->addResult(ZoneFinder::find(search, kSeconds, anywhere));
        promise->finish();
    });
    co_await found;
    if (!*alive || generation != m_generation) co_return;

    // Asked after the search, since reading may have started or stopped while the worker ran.
    if (!m_deps.running()) m_deps.dropPicture();
    const std::optional<ZoneFinder::Zone> zone = found.result();
    if (!zone) {
        setResult(m_deps.videoMode() ? kNothingInVideo : kNothingInGame);  // the mode as it is now
        Diagnostics::write(QStringLiteral("zone search: nothing found, zone kept"));
    } else {
        m_deps.writeZone(*zone);
        setResult(kFound);
        Diagnostics::write(QString::asprintf("zone found: top %.2f bottom %.2f width %.2f center %.2f", zone->top,
                                             zone->bottom, zone->width, zone->center));
    }
    setProgress(std::nullopt);
    emit finished();
}

void ZoneSearch::setProgress(std::optional<double> progress)
{
    if (m_progress == progress) return;
    m_progress = progress;
    emit progressChanged();
}

void ZoneSearch::setResult(std::optional<QString> result)
{
    if (m_result == result) return;
    m_result = std::move(result);
    emit resultChanged();
}

}  // namespace tolveramin
