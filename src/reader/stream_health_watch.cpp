/*
 * Turns the stream's health, sampled at each check, into requests for a probe, a restart or a
 * notice. Each check first updates the record of silence, which outlasts restarts, then takes one
 * of two paths: no frame since the stream started, or a last frame of known age. Both paths share
 * the time of the last restart, so a restart on one also delays the next on the other.
 */
#include "reader/stream_health_watch.h"

#include <algorithm>

namespace tolveramin {

void StreamHealthWatch::watchSilence(const SubtitleStream::Health& health, SteadyTime now, Actions& actions)
{
    // The first check after a reset or a long gap counts as life, since nobody was watching before
    // it.
    if (!m_lastCheck || secondsBetween(*m_lastCheck, now) > kCheckGapSeconds) m_lastLife = now;
    m_lastCheck = now;
    // Taking the later time keeps the record from moving back. After a restart sinceFrame is empty
    // and the old time stands, so the silence goes on growing.
    if (health.sinceFrame) m_lastLife = std::max(m_lastLife, now - fromSeconds(*health.sinceFrame));
    const double silent = secondsBetween(m_lastLife, now);
    if (!m_silenceTold && silent > kSilentNoticeSeconds) {
        m_silenceTold = true;
        actions.silentSeconds = int(silent);
    } else if (m_silenceTold && health.sinceFrame && *health.sinceFrame <= kFramesLostSeconds) {
        m_silenceTold = false;
        actions.silenceOver = true;
    }
}

// Clearing the last check makes the next one start the silence at its own time.
void StreamHealthWatch::reset(SteadyTime at)
{
    m_lastStreamRestart = at;
    m_lastCheck.reset();
    m_silenceTold = false;
}

StreamHealthWatch::Actions StreamHealthWatch::check(const SubtitleStream::Health& health, bool stalled, bool probing)
{
    Actions actions;
    const SteadyTime now = m_clock.now();
    watchSilence(health, now, actions);
    if (!health.sinceFrame) {
        if (health.sinceStart <= kProbeAfterSeconds) return actions;
        actions.startProbe = !stalled && !probing;
        // A restart is asked for even while a probe runs or capture is stalled; only the probe
        // depends on those.
        if (secondsBetween(m_lastStreamRestart, now) > kSilentRestartSeconds) {
            m_lastStreamRestart = now;
            actions.restartStream = true;
        }
        return actions;
    }
    // Only a fresh sign of life ends a stall: a silence is told while the last one is old.
    actions.framesBack = stalled && *health.sinceFrame <= kFramesLostSeconds;
    // With the last frame 23.7 s old and the last restart 21 s ago, a restart is asked for and 23
    // is reported.
    if (*health.sinceFrame > kFramesLostSeconds
        && secondsBetween(m_lastStreamRestart, now) > kLostRestartSeconds) {
        m_lastStreamRestart = now;
        actions.restartStream = true;
        actions.lostSeconds = int(*health.sinceFrame);
    }
    return actions;
}

}  // namespace tolveramin
