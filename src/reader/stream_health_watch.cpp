#include "reader/stream_health_watch.h"

namespace tolveramin {

StreamHealthWatch::Actions StreamHealthWatch::check(const SubtitleStream::Health& health, bool stalled, bool probing)
{
    Actions actions;
    const SteadyTime now = m_clock.now();
    if (!health.sinceFrame) {
        if (health.sinceStart <= kProbeAfterSeconds) return actions;
        actions.startProbe = !stalled && !probing;
        if (secondsBetween(m_lastStreamRestart, now) > kSilentRestartSeconds) {
            m_lastStreamRestart = now;
            actions.restartStream = true;
        }
        return actions;
    }
    actions.framesBack = stalled;
    if (*health.sinceFrame > kFramesLostSeconds
        && secondsBetween(m_lastStreamRestart, now) > kLostRestartSeconds) {
        m_lastStreamRestart = now;
        actions.restartStream = true;
        actions.lostSeconds = int(*health.sinceFrame);
    }
    return actions;
}

}  // namespace tolveramin
