#pragma once

#include "core/cancel_token.h"
#include "core/result.h"
#include "platform/capture_backend.h"
#include "reader/zone_finder.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class TextRecognizer;

// The automatic search for the subtitle zone behind the source panel's button: prepares the
// capture, runs the zone finder on a worker of its own for about ten seconds, publishes its
// progress and its outcome and writes a found zone into the settings. At most one search
// runs; a new one cancels the old, which then ends without writing anything.
//
// Main thread; only the finder itself runs on the worker (its screenshots hop back here).
class ZoneSearch final : public QObject {
    Q_OBJECT

public:
    static constexpr double kSeconds = 10;

    static inline const QString kNoFrame = QStringLiteral("Нет кадра игры.");
    static inline const QString kNothingInVideo = QStringLiteral(
        "Субтитров не видно — рамка не сдвинута. Запустите видео с субтитрами (CC) и нажмите, когда текст на экране.");
    static inline const QString kNothingInGame =
        QStringLiteral("Субтитров не нашлось. Нажмите, когда персонаж говорит и текст на экране.");
    static inline const QString kFound = QStringLiteral("Готово: зона стоит на строке субтитров.");

    struct Deps {
        CaptureBackend& backend;
        TextRecognizer& recognizer;
        // Prepares the capture of the selected source (the reader's own preparation).
        std::function<QCoro::Task<Result<void>>()> prepare;
        // The prepared picture; none when the preparation left none.
        std::function<std::optional<CaptureTarget>()> target;
        // Reading runs (else the prepared picture is dropped after the search).
        std::function<bool()> running;
        std::function<void()> dropPicture;
        // The video settings' mode is video: only changing text counts, the zone may be off centre.
        std::function<bool()> videoMode;
        // Writes the zone into the settings: bottom, top, width, centre, in that order.
        std::function<void(const ZoneFinder::Zone&)> writeZone;
        // The pause between shots, on the worker; tests pass one that only moves a fake clock.
        // Empty: a real pause that ends early when the search is cancelled.
        std::function<void(double seconds)> wait;
    };

    explicit ZoneSearch(Deps deps, QObject* parent = nullptr);
    // Cancels a running search and waits for its worker.
    ~ZoneSearch() override;

    // Starts a search, cancelling the one before; returns at once.
    void start();
    // Cancels a running search: it ends without writing the zone and without an outcome.
    void cancel();

    // 0 from the start, then (i + 1) ÷ shots before each shot; none when no search runs.
    [[nodiscard]] std::optional<double> progress() const { return m_progress; }
    // The outcome of the last search; none while one runs and after a cancelled one.
    [[nodiscard]] const std::optional<QString>& result() const { return m_result; }

signals:
    void progressChanged();
    void resultChanged();
    // A search ended in any way.
    void finished();

private:
    QCoro::Task<void> run(quint64 generation, CancelToken cancel);
    void setProgress(std::optional<double> progress);
    void setResult(std::optional<QString> result);

    Deps m_deps;
    CancelSource m_cancel;
    quint64 m_generation = 0;
    std::optional<double> m_progress;
    std::optional<QString> m_result;
    QThreadPool m_pool;
    // False once destroyed: a search task resumed late (its future's watcher fires after the
    // destructor) ends without touching the object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
