// The hub's automatic search for the subtitle zone.
#include "reader/capture_errors.h"
#include "reader/reading_settings.h"
#include "reader/subtitle_reader.h"
#include "reader/subtitle_reader_reading.h"
#include "reader/zone_search.h"

namespace tolveramin {

void ZoneSearchDeleter::operator()(ZoneSearch* search) const { delete search; }

namespace {

// The search's outcome for a failed preparation: the capture error's own text, else "no frame"
// with the failure's description.
Failure zoneSearchFailure(const Failure& failure)
{
    const bool own = failure.kind == FailureKind::WindowGone || failure.kind == FailureKind::WaylandOnly
                     || (failure.kind == FailureKind::NotFound && failure.userText == CaptureErrors::kNoDisplayText);
    Failure shown = failure;
    shown.userText = own ? CaptureErrors::statusText(failure) : QStringLiteral("Нет кадра: ") + failure.userText;
    return shown;
}

}  // namespace

void SubtitleReader::findSubtitleZone()
{
    if (!m_services.capture || !m_services.reading.recognizer) {
        // Without capture or recognition there is nothing to search in.
        m_zoneSearchResult = ZoneSearch::kNoFrame;
        emit zoneSearchResultChanged();
        return;
    }
    if (!m_zoneFinder) {
        ZoneSearch::Deps deps{
            *m_services.capture,
            *m_services.reading.recognizer,
            [this]() -> QCoro::Task<Result<void>> {
                Result<void> prepared = co_await m_reading->prepareCapture();
                if (!prepared) co_return zoneSearchFailure(prepared.failure());
                co_return prepared;
            },
            [this] { return m_reading->captureTarget(); },
            [this] { return m_isRunning; },
            // The prepared picture stays; the next start prepares its own anyway.
            [] {},
            [this] { return m_services.reading.settings && m_services.reading.settings->videoMode(); },
            [this](const ZoneFinder::Zone& zone) {
                if (m_services.writeZone) m_services.writeZone(zone.top, zone.bottom, zone.width, zone.center);
            },
            m_services.zoneShotPause};
        m_zoneFinder.reset(new ZoneSearch(std::move(deps)));
        connect(m_zoneFinder.get(), &ZoneSearch::progressChanged, this, [this] {
            m_zoneSearch = m_zoneFinder->progress();
            emit zoneSearchChanged();
        });
        connect(m_zoneFinder.get(), &ZoneSearch::resultChanged, this, [this] {
            m_zoneSearchResult = m_zoneFinder->result();
            emit zoneSearchResultChanged();
        });
    }
    m_zoneFinder->start();
}

void SubtitleReader::cancelZoneSearch()
{
    if (m_zoneFinder) m_zoneFinder->cancel();
    if (m_zoneSearch) {
        m_zoneSearch.reset();
        emit zoneSearchChanged();
    }
}

}  // namespace tolveramin
