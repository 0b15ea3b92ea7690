/*
 * Turns the time without captions into two one-off status changes, tracked by `m_showing`.
 */
#include "reader/missing_subtitles_hint.h"

#include "core/diagnostics.h"

#include <algorithm>

namespace tolveramin {

std::optional<QString> MissingSubtitlesHint::check(const Situation& situation, SteadyTime now)
{
    if (!situation.videoSubtitles || !situation.running || situation.paused) return std::nullopt;
    // The later time counts, so a video that began 3 s ago is 3 s quiet even if the last text is
    // minutes old.
    const double quiet = secondsBetween(std::max(situation.lastSeenText, situation.videoStartedAt), now);
    if (quiet > kQuietSeconds && !m_showing && situation.speechHeard) {
        m_showing = true;
        Diagnostics::write(QStringLiteral("hint: speech heard, no subtitles for %1s").arg(qint64(quiet)));
        return kHintStatus;
    }
    if (m_showing && quiet < kSeenAgainSeconds) {
        m_showing = false;
        return kReadingPrefix + situation.sourceLabel;
    }
    return std::nullopt;
}

}  // namespace tolveramin
