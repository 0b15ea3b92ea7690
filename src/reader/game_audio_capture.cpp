#include "reader/game_audio_capture.h"

#include "core/diagnostics.h"
#include "reader/game_audio_ducker.h"

namespace tolveramin {

GameAudioCapture::GameAudioCapture(GameAudioDucker& ducker, Clock& clock) : m_ducker(ducker), m_clock(clock) {}

Result<void> GameAudioCapture::startNow(const SoundTarget& target)
{
    // The whole screen, or a window that names no process: no one application to duck.
    if (target.pid <= 0) return {};
    const Result<void> started = m_ducker.start(AudioApplication{target.pid, std::nullopt, {}});
    if (started) return {};
    const bool video = m_videoMode && m_videoMode();
    return Failure{started.failure().kind, duckingFailedStatus(started.failure(), video),
                   QStringLiteral("ducking FAIL pid %1 %2").arg(target.pid).arg(started.failure().logText)};
}

QCoro::Task<Result<void>> GameAudioCapture::start(SoundTarget target)
{
    co_return startNow(target);
}

QCoro::Task<bool> GameAudioCapture::startWhenStreaming(SoundTarget target)
{
    if (m_streamIsLive && !m_streamIsLive()) co_return false;
    const SteadyTime now = m_clock.now();
    if (secondsBetween(m_lastTry, now) < kRetrySeconds) co_return false;
    m_lastTry = now;
    Diagnostics::write(QStringLiteral("audio: stream is live, attaching ducking/pitch"));
    const Result<void> started = startNow(target);
    // A client whose console is not connected yet has no sound: try again later, quietly.
    if (!started && started.failure().kind == FailureKind::NotFound) co_return false;
    if (!started) Diagnostics::write(started.failure().logText);
    co_return true;
}

void GameAudioCapture::stop()
{
    m_ducker.stop();
    m_lastTry = kDistantPast;
}

}  // namespace tolveramin
