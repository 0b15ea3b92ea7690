// The hub's self-check run and its screen-access probe.
#include "reader/subtitle_reader_reading.h"

#include "core/diagnostics.h"
#include "platform/capture_backend.h"
#include "platform/output_volume.h"
#include "reader/capture_errors.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>

namespace tolveramin {

namespace {

// Finds out whether the screen can be captured and runs a self-check that publishes its rows one
// by one. A run is a single coroutine guarded by m_checking: access comes first, then one picture,
// and the recognition test reads its zone from that same picture. Without a picture the rows that
// need one are left out, while the rows built from settings and facts still appear. After each
// suspension the run checks that the hub still exists before using it.
QString sessionType()
{
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE").toLower();
    // A set XDG_SESSION_TYPE wins even if WAYLAND_DISPLAY is there too; the second variable is
    // consulted only when the first is empty or missing.
    if (!type.isEmpty()) return type;
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? QStringLiteral("wayland") : QStringLiteral("unknown");
}

QString failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::WaylandOnly: return QStringLiteral("waylandOnly");
    case FailureKind::ServiceUnreachable: return QStringLiteral("serviceUnreachable");
    case FailureKind::NotFound: return QStringLiteral("notFound");
    // These names go to the log only, so the remaining kinds share one word and the description
    // beside it tells them apart.
    default: return QStringLiteral("other");
    }
}

// The zone of `picture` that the text check reads; `region` has its origin at the lower left.
QImage zoneOf(const QImage& picture, const QRectF& region)
{
    const int width = picture.width();
    const int height = picture.height();
    // The vertical axis is flipped, as image rows count from the top. For a picture of 1000x800
    // and a region at 0.25, 0.125 sized 0.5 by 0.25, the left edge is 250, the top is (1 - 0.125 -
    // 0.25) * 800 = 500, and the size is 500x200. A region too thin for a pixel still gets one.
    const QRect pixels(int(region.x() * width), int((1.0 - region.y() - region.height()) * height),
                       std::max(1, int(region.width() * width)), std::max(1, int(region.height() * height)));
    // Clipped first, because QImage::copy fills whatever lies outside the picture with blank
    // pixels.
    return picture.copy(pixels.intersected(picture.rect()));
}

}  // namespace

bool SubtitleReader::checkScreenAccess()
{
    const QString session = sessionType();
    if (!m_services.capture) {
        // Nothing to ask: no capture on this run, nothing is known against access.
        Diagnostics::write(QStringLiteral("session=%1 capture=none").arg(session));
        return m_hasScreenAccess;
    }
    const Result<CaptureContent> listed = m_services.capture->content();
    // Being able to list the content is the proof of access; a list without any windows still
    // counts. The window count is for the log.
    if (listed) {
        qsizetype windows = 0;
        for (const CaptureWindow& w : listed->windows)
            if (w.onScreen) ++windows;
        Diagnostics::write(QStringLiteral("session=%1 capture=ok displays=%2 windows=%3")
                               .arg(session)
                               .arg(listed->displays.size())
                               .arg(windows));
        // Cleared so that an old refusal is not shown beside a granted access.
        m_accessRefusal.clear();
        setHasScreenAccess(true);
    } else {
        const Failure& f = listed.failure();
        Diagnostics::write(QStringLiteral("session=%1 capture=FAIL kind=%2 desc=%3")
                               .arg(session, failureKindName(f.kind), f.logText));
        // A Wayland-only session gets its own text in place of the failure's.
        m_accessRefusal = f.kind == FailureKind::WaylandOnly ? CaptureErrors::kNoCaptureAccessText : f.userText;
        setHasScreenAccess(false);
    }
    return m_hasScreenAccess;
}

void SubtitleReader::speakTest(const QString& gender)
{
    // A gender that does not parse is spoken with the female voice, whereas replay() falls back to
    // Unknown.
    if (m_services.speakTest) m_services.speakTest(kGenderText.parse(gender).value_or(Gender::Female));
}

void SubtitleReader::addCheckRow(CheckItem row)
{
    // Every row is announced as it is added, so the list can fill up while the slower steps still
    // run.
    m_checkResults.append(std::move(row));
    emit checkResultsChanged();
}

void SubtitleReader::addCheckRow(std::optional<CheckItem> row)
{
    // Lets a row builder answer "not applicable" with nullopt; nothing is added and no signal is
    // sent.
    if (row) addCheckRow(std::move(*row));
}

void SubtitleReader::runChecks()
{
    if (m_checking) {
        Diagnostics::write(QStringLiteral("check: a run is in progress, start ignored"));
        return;
    }
    // The pointer is a parameter so that it lives in the coroutine's frame. The hub reference
    // taken from it may be used after a suspension only once self has been tested again.
    [](QPointer<SubtitleReader> self) -> QCoro::Task<void> {
        SubtitleReader& hub = *self;
        const CheckRows::Translate tr = hub.m_services.translate
                                            ? hub.m_services.translate
                                            : CheckRows::Translate([](const QString& text) { return text; });
        // Set before the first suspension, so a second call is refused from here on.
        hub.m_checking = true;
        emit hub.checkingChanged();
        hub.m_checkResults.clear();
        emit hub.checkResultsChanged();
        Reading& reading = *hub.m_reading;
        const bool video = reading.settings().videoMode();
        const CheckFacts facts = hub.m_services.checkFacts ? hub.m_services.checkFacts() : CheckFacts{};

        const bool access = hub.checkScreenAccess();
        hub.addCheckRow(CheckRows::screenAccess(access, hub.m_accessRefusal, tr));

        QImage picture;
        if (access) {
            // A copy, so the row below names the source this check began with even if the
            // selection changes during the wait.
            const CaptureSource source = hub.selectedSource();
            if (!source.windowID) hub.addCheckRow(CheckRows::wholeScreen(video, tr));
            // Collects a failure from either step, preparing or taking the shot, so both lead to
            // the same row.
            std::optional<Failure> failed;
            const Result<void> prepared = co_await reading.prepareCapture();
            if (!self) co_return;
            if (!prepared) {
                failed = prepared.failure();
            } else if (const std::optional<CaptureTarget> target = reading.captureTarget();
                       target && hub.m_services.capture) {
                Result<QImage> shot = hub.m_services.capture->screenshot(*target);
                if (shot) picture = std::move(shot.value());
                else failed = shot.failure();
            }
            if (failed) {
                Diagnostics::write(QStringLiteral("check: no picture: ") + failed->logText);
                hub.addCheckRow(CheckRows::windowFailed(tr(failed->userText), tr));
            } else if (source.windowID && !picture.isNull()) {
                // A whole-screen source already got its own row above, so this one is for windows.
                hub.addCheckRow(CheckRows::windowFound(source.label(), tr));
            }
            // An idle hub keeps no prepared capture. During a reading the target is the one the
            // reading itself uses and must stay.
            if (!hub.m_isRunning) reading.dropPreparedCapture();
        }

        if (!picture.isNull()) hub.addCheckRow(CheckRows::picture(CapturePreparation::isBlack(picture), tr));
        hub.addCheckRow(CheckRows::zone(facts.subtitleTop, facts.subtitleBottom, video, tr));

        if (!picture.isNull()) {
            ZoneRecognitionParams params;
            params.centeredOnly = false;
            params.languages = ScanLoop::recognitionLanguages(reading.settings());
            // The box and the promise are shared with the recognition job, which may outlive this
            // coroutine.
            auto box = std::make_shared<RecognitionBox>();
            // QPromise can be moved but not copied, while a std::function needs a copyable
            // callable; the shared pointer bridges that.
            auto promise = std::make_shared<QPromise<void>>();
            QFuture<void> done = promise->future();
            // Started before the launch, since a reader may call back from inside launch(), as
            // NoZoneReader does. Awaiting a future that is already finished simply goes on.
            promise->start();
            reading.zoneReader().launch(zoneOf(picture, CheckRows::textRegion(facts)), params, box,
                                        [promise] { promise->finish(); });
            co_await done;
            if (!self) co_return;
            const std::optional<ZoneReading> read = box->take();
            // An empty box is reported like a zone without text.
            hub.addCheckRow(CheckRows::text(read ? read->text : QString(), video, tr));
        }

        hub.addCheckRow(CheckRows::voice(facts, tr));
        hub.addCheckRow(CheckRows::translation(facts, video, tr));
        hub.addCheckRow(CheckRows::volume(hub.m_services.volume ? hub.m_services.volume->read() : std::nullopt, tr));
        hub.addCheckRow(CheckRows::gameSound(facts, video, hub.m_isRunning, hub.m_duckingActive, tr));
        hub.addCheckRow(CheckRows::videoSound(video, hub.m_isRunning, hub.m_duckingActive, tr));
        hub.addCheckRow(CheckRows::stability(reading.watchdog().lastRestart(), hub.m_clock.now(), tr));

        Diagnostics::write(CheckRows::logLine(hub.m_checkResults));
        // Reached on every run whose hub is still alive; the early exits above happen only when
        // there is no flag left to clear.
        hub.m_checking = false;
        emit hub.checkingChanged();
    }(QPointer<SubtitleReader>(this));
}

}  // namespace tolveramin
