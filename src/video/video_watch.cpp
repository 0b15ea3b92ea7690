/*
 * Polls whether the video stands still and tells the host: first with a status text, then, after a
 * longer pause, by dropping its queue. start() launches run(), which sleeps and calls step() until
 * reading ends. Each start() and cancel() raises m_generation, so an older loop ends at its next
 * check.
 */
#include "video/video_watch.h"

#include "core/diagnostics.h"
#include "reader/sleeper.h"
#include "video/video_activity.h"

namespace tolveramin {

namespace {
const QString kPausedStatus = QStringLiteral("Пауза: видео остановлено — продолжу, когда оно пойдёт");
}

VideoWatch::VideoWatch(const Clock& clock, Sleeper& sleeper, const VideoActivity& activity, Host host)
    : m_clock(clock), m_sleeper(sleeper), m_activity(activity), m_host(std::move(host))
{
}

// A suspended run() holds its own copy of this flag and tests it before any member, so it ends
// without touching the destroyed object.
VideoWatch::~VideoWatch() { *m_alive = false; }

void VideoWatch::start()
{
    m_paused = false;
    m_hardPaused = false;
    m_watching = true;
    run(++m_generation);
}

void VideoWatch::cancel()
{
    ++m_generation;
    m_watching = false;
    m_paused = false;
    m_hardPaused = false;
}

QCoro::Task<void> VideoWatch::run(quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    while (true) {
        co_await m_sleeper.sleep(kRoundSeconds);
        if (!*alive || generation != m_generation) co_return;
        if (!step()) {
            m_watching = false;
            co_return;
        }
        // A sleeper that returns at once must not keep the thread.
        co_await Sleeper::nextTurn();
        if (!*alive || generation != m_generation) co_return;
    }
}

bool VideoWatch::looksPaused() const
{
    const double still = m_host.motionAge ? m_host.motionAge() : 0.0;
    // While ducking is active a still picture is not enough: recent loud sound keeps it counted as
    // playing.
    if (m_host.duckingActive && m_host.duckingActive())
        return still > kStillWithSound && secondsBetween(m_activity.lastLoud(), m_clock.now()) > kQuietSeconds;
    return still > kStillWithoutSound;
}

bool VideoWatch::step()
{
    if (!m_host.reading || !m_host.reading()) return false;
    const SteadyTime now = m_clock.now();
    if (looksPaused()) {
        // Status and queue drop happen once per pause; m_pausedSince keeps the first moment, so
        // the longer limit is measured from there.
        if (!m_paused) {
            m_paused = true;
            m_pausedSince = now;
            if (m_host.setStatus) m_host.setStatus(kPausedStatus);
            Diagnostics::write(QStringLiteral("video paused"));
        } else if (!m_hardPaused && secondsBetween(m_pausedSince, now) > kHardPauseSeconds) {
            m_hardPaused = true;
            if (m_host.dropQueue) m_host.dropQueue();
            Diagnostics::write(QStringLiteral("video paused — queue dropped"));
        }
    } else if (m_paused) {
        m_paused = false;
        m_hardPaused = false;
        if (m_host.setStatus && m_host.playingStatus) m_host.setStatus(m_host.playingStatus());
        Diagnostics::write(QStringLiteral("video resumed"));
    }
    return true;
}

}  // namespace tolveramin
