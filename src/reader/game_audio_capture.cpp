/*
 * Starts the ducker, and the pitch monitor when voice pitch is wanted, for one captured target and
 * merges their failures into one result. Both public starts share one private step, which picks
 * the sample listeners, hands them to the ducker and only then starts it. The streaming start puts
 * a gate in front: the stream must be live and the last try far enough back, a time that stopping
 * clears.
 */
#include "reader/game_audio_capture.h"

#include "core/diagnostics.h"
#include "reader/game_audio_ducker.h"
#include "reader/pitch_monitor.h"

namespace tolveramin {

GameAudioCapture::GameAudioCapture(GameAudioDucker& ducker, Clock& clock) : m_ducker(ducker), m_clock(clock) {}

void GameAudioCapture::setPitch(PitchMonitor* pitch, GameAudioFanOut::Listener samples, std::function<bool()> wanted)
{
    m_pitch = pitch;
    m_samples = std::move(samples);
    m_pitchWanted = std::move(wanted);
}

Result<void> GameAudioCapture::startNow(const SoundTarget& target)
{
    // The whole screen, or a window that names no process: no one application to duck.
    if (target.pid <= 0) return {};
    const bool pitch = m_pitchWanted && m_pitchWanted();
    const bool video = m_videoMode && m_videoMode();
    GameAudioFanOut::Listener samples = pitch ? m_samples : GameAudioFanOut::Listener{};
    if (video && m_videoSamples) {
        // The ducker holds one listener, so two are chained into one, with the pitch listener
        // called first.
        if (samples)
            samples = [first = std::move(samples), second = m_videoSamples](std::span<const float> mono, double rate) {
                first(mono, rate);
                second(mono, rate);
            };
        else
            samples = m_videoSamples;
    }
    // Must come before the start, which copies the listener into its fan-out; an empty one clears
    // that of an earlier start.
    m_ducker.setOnSamples(std::move(samples));
    const Result<void> started = m_ducker.start(AudioApplication{target.pid, std::nullopt, {}});
    // A ducker failure is kept, not returned at once, as the pitch monitor below can still listen
    // on its own.
    std::optional<Failure> failed;
    if (!started) {
        failed = Failure{started.failure().kind, duckingFailedStatus(started.failure(), video),
                         QStringLiteral("ducking FAIL pid %1 %2").arg(target.pid).arg(started.failure().logText)};
    }
    if (pitch && m_pitch) {
        const Result<void> listening = m_pitch->restart(target);
        // Without the game's sound the gender comes from the names alone.
        if (!listening) {
            const QString status = QString::fromUtf16(kGameAudioUnavailableStatus);
            // When both fail, kind and log text stay the ducker's; only the user text changes.
            if (failed) failed->userText = status;
            else failed = Failure{listening.failure().kind, status,
                                  QStringLiteral("pitch FAIL pid %1 %2").arg(target.pid).arg(listening.failure().logText)};
        }
    }
    if (failed) return *failed;
    return {};
}

QCoro::Task<Result<void>> GameAudioCapture::start(SoundTarget target)
{
    co_return startNow(target);
}

QCoro::Task<std::optional<Result<void>>> GameAudioCapture::startWhenStreaming(SoundTarget target)
{
    if (m_streamIsLive && !m_streamIsLive()) co_return std::nullopt;
    const SteadyTime now = m_clock.now();
    if (secondsBetween(m_lastTry, now) < kRetrySeconds) co_return std::nullopt;
    // Stamped before the attempt, so a failed one waits too: after a try at 10.0 s, a call at 11.5
    // s returns none and one at 12.0 s tries again.
    m_lastTry = now;
    Diagnostics::write(QStringLiteral("audio: stream is live, attaching ducking/pitch"));
    const Result<void> started = startNow(target);
    // A client whose console is not connected yet has no sound: try again later, quietly.
    if (!started && started.failure().kind == FailureKind::NotFound && !m_ducker.isActive()) co_return std::nullopt;
    co_return started;
}

void GameAudioCapture::stop()
{
    m_ducker.stop();
    // Lets the next pending start try without waiting out the retry interval.
    m_lastTry = kDistantPast;
}

}  // namespace tolveramin
