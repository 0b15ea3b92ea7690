/*
 * Lowers an application's sound on request and raises it after a hold, either through a gain stage
 * in its route or by stepping the volume of its streams. A start reads the settings once, builds
 * the fan-out and then the route or the volume with its tap. Speaking updates write the target and
 * time constants into the shared controls, which the gain stage reads on the audio thread and the
 * tick reads for the volume. The tick also ends the hold, and its timer stops once nothing is left
 * to move.
 */
#include "reader/game_audio_ducker.h"

#include "core/diagnostics.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tolveramin {

DuckTiming DuckTiming::forSmoothness(int smoothness)
{
    // Values are hold, down and up in seconds. Anything but 0 and 2 gets the normal timing, so an
    // out-of-range setting still works.
    switch (smoothness) {
    case 0: return {0.15, 0.06, 0.25};
    case 2: return {0.9, 0.3, 1.2};
    default: return {0.45, 0.12, 0.5};
    }
}

namespace DuckError {

Failure noAudio(const QString& logText)
{
    return {FailureKind::NotFound,
            QStringLiteral("У приложения ещё нет звука — подключись к PS5 и нажми «Начать» снова."), logText};
}

Failure noOutput(const QString& logText)
{
    return {FailureKind::NotFound, QStringLiteral("Не найдено устройство вывода звука."), logText};
}

Failure os(const QString& step, int status, const QString& logText)
{
    return {FailureKind::Io,
            QStringLiteral("Не удалось перехватить звук игры (") + step + QStringLiteral(", код ")
                + QString::number(status) + QStringLiteral(")."),
            logText};
}

}  // namespace DuckError

QString duckingFailedStatus(const Failure& failure, bool videoMode)
{
    return (videoMode ? QStringLiteral("Не удалось перехватить звук окна: ")
                      : QStringLiteral("Субтитры читаются, но звук игры не приглушается: "))
           + failure.userText;
}

namespace {

// How the log names the application: its sandbox id, else its program, else its pid.
QString identifier(const AudioApplication& app)
{
    if (app.flatpakId && !app.flatpakId->isEmpty()) return Diagnostics::escaped(*app.flatpakId);
    if (!app.binary.isEmpty()) return Diagnostics::escaped(app.binary);
    return QStringLiteral("pid %1").arg(app.pid);
}

Failure duckFailure(const QString& step, const Failure& failure)
{
    // Passed on unchanged, because callers recognise this failure by comparing its user text.
    if (failure.userText == restoreNotSavedText()) return failure;
    // Both cases share one kind, so the router's wording decides: a text containing the Russian
    // word for "device" means the output is missing. Rewording it there changes the status shown
    // here.
    if (failure.kind == FailureKind::NotFound) {
        // The router tells which of the two is missing: the application's sound or an output.
        return failure.userText.contains(QStringLiteral("устройство")) ? DuckError::noOutput(failure.logText)
                                                                       : DuckError::noAudio(failure.logText);
    }
    // The number shown to the user as the code is the integer value of the failure kind.
    return DuckError::os(step, int(failure.kind), failure.logText);
}

}  // namespace

// The gain stage on the sound server's thread: a copy of the input to the listeners and the
// loudness first, then the gain.
class GameAudioDucker::Processor final : public AudioProcessor {
public:
    Processor(DuckingControls& controls, GameAudioFanOut& fanOut) : m_dsp(controls), m_fanOut(fanOut) {}

    void prepare(const AudioFormat& format) override
    {
        m_format = format;
        m_dsp.prepare(format.sampleRate, format.channels);
    }

    void process(const float* in, float* out, std::size_t frames) noexcept override
    {
        // The listeners come first because both buffers may be the same one, and rendering would
        // then overwrite the untouched input. The channel count is the one fixed in prepare, which
        // has to run before this.
        m_fanOut.samplesArrived(std::span<const float>(in, frames * std::size_t(m_dsp.channels())), m_format);
        m_dsp.render(in, out, frames);
    }

private:
    DuckingDsp m_dsp;
    GameAudioFanOut& m_fanOut;
    AudioFormat m_format;
};

GameAudioDucker::GameAudioDucker(AudioRouter& router, Clock& clock, QObject* parent)
    : QObject(parent), m_router(router), m_clock(clock), m_settings([] { return DuckSettings{}; })
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &GameAudioDucker::tick);
}

GameAudioDucker::~GameAudioDucker()
{
    stop();
}

void GameAudioDucker::setSettingsSource(std::function<DuckSettings()> source)
{
    // An empty source falls back to the defaults, since calling an empty std::function throws.
    m_settings = source ? std::move(source) : [] { return DuckSettings{}; };
}

void GameAudioDucker::setOnSamples(GameAudioFanOut::Listener listener)
{
    m_listener = std::move(listener);
}

void GameAudioDucker::setTimerDriven(bool driven)
{
    m_timerDriven = driven;
    // Switching back to timer-driven does not start the timer; the next speaking update does.
    if (!driven) m_timer->stop();
}

Result<void> GameAudioDucker::start(const AudioApplication& app)
{
    stop();
    const DuckSettings settings = m_settings();
    applyFlags(settings);
    m_controls.targetGain = 1.0f;
    m_volumeFactor = 1.0;
    m_refusalTold = false;
    // Set before the plumbing, which reads the application from this member.
    m_app = app;
    Result<void> plumbed = plumb(settings);
    if (!plumbed) {
        m_app.reset();
        Diagnostics::write(QStringLiteral("ducking FAIL ") + identifier(app) + QStringLiteral(" ")
                           + plumbed.failure().logText);
        return plumbed;
    }
    Diagnostics::write(QStringLiteral("ducking ok ") + identifier(app)
                       + (m_route ? QStringLiteral(" (voice band)") : QStringLiteral(" (volume)")));
    m_active = true;
    emit activeChanged(true);
    // The speaking flag survives a stop, so a capture started or restarted in the middle of a line
    // is lowered at once.
    if (m_speaking) updateDucking(true);
    return {};
}

Result<void> GameAudioDucker::plumb(const DuckSettings& settings)
{
    // Built first, as the gain stage and the tap hold references to it. It takes a copy of the
    // listener, so a listener set later does not reach a running capture.
    m_fanOut = std::make_unique<GameAudioFanOut>(m_clock, m_listener);
    if (settings.duckSpeechOnly) {
        m_processor = std::make_unique<Processor>(m_controls, *m_fanOut);
        Result<std::unique_ptr<AudioRoute>> route = m_router.routeThrough(*m_app, *m_processor);
        if (!route) {
            m_processor.reset();
            m_fanOut.reset();
            return duckFailure(QStringLiteral("route"), route.failure());
        }
        m_route = std::move(route.value());
        return {};
    }
    Result<std::unique_ptr<AudioVolume>> volume = m_router.controlVolume(*m_app);
    if (!volume) {
        m_fanOut.reset();
        return duckFailure(QStringLiteral("volume"), volume.failure());
    }
    m_volume = std::move(volume.value());
    // The copy for the listeners and the loudness; ducking works without it.
    Result<std::unique_ptr<AudioTap>> tap = m_router.tapApplication(*m_app, *m_fanOut);
    if (tap) m_tap = std::move(tap.value());
    else Diagnostics::write(QStringLiteral("audio: no tap of the game's sound: ") + tap.failure().logText);
    return {};
}

void GameAudioDucker::stop()
{
    m_timer->stop();
    m_restoreAt.reset();
    // The streams first, so no callback reaches the stage or the fan-out once they are gone.
    m_tap.reset();
    m_route.reset();
    m_volume.reset();
    m_processor.reset();
    m_fanOut.reset();
    m_volumeFactor = 1.0;
    m_app.reset();
    // Announced last, so a slot sees everything already released; a repeated stop emits nothing.
    if (m_active) {
        m_active = false;
        emit activeChanged(false);
    }
}

void GameAudioDucker::applyFlags(const DuckSettings& settings)
{
    m_controls.speechOnly = settings.duckSpeechOnly;
    // Voice removal needs all three settings: with speech only or ducking itself switched off, the
    // flag stays false whatever the user chose for removal.
    m_controls.removeVoice = settings.removeVoice && settings.duckSpeechOnly && settings.duckOriginal;
}

void GameAudioDucker::updateDucking(bool speaking)
{
    m_speaking = speaking;
    const DuckSettings settings = m_settings();
    const DuckTiming timing = DuckTiming::forSmoothness(settings.duckSmoothness);
    m_restoreAt.reset();
    applyFlags(settings);

    // "Speech only" switched while capturing: the sound takes the other way.
    if (m_active && settings.duckSpeechOnly != isRouted()) {
        // A copy is needed because the start takes a reference and its stop clears the member. The
        // start also puts the target back to 1, so the code below sets it again.
        const AudioApplication app = *m_app;
        const Result<void> restarted = start(app);
        if (!restarted) return;  // stopped; the hub sees the ducker inactive
    }

    if (speaking) {
        m_controls.downSeconds = float(timing.downSeconds);
        m_controls.upSeconds = float(timing.upSeconds);
        // A level of 1.4 becomes 1.0 and a negative one 0. With ducking off the target stays at
        // full sound.
        m_controls.targetGain = settings.duckOriginal ? float(std::clamp(settings.duckLevel, 0.0, 1.0)) : 1.0f;
    } else {
        // A short pause between two lines keeps the sound lowered.
        m_restoreAt = m_clock.now() + fromSeconds(timing.holdSeconds);
        m_restoreTiming = timing;
    }
    scheduleTicks();
}

void GameAudioDucker::scheduleTicks()
{
    const bool idle = !m_timer->isActive();
    // Restarts the time base after a rest; otherwise the first tick would count the whole idle
    // time as elapsed and jump the ramp. While the timer runs, the base is kept.
    if (idle) m_lastTick = m_clock.now();
    if (m_timerDriven && idle) m_timer->start();
}

void GameAudioDucker::tick()
{
    const SteadyTime now = m_clock.now();
    const double elapsed = std::max(0.0, secondsBetween(m_lastTick, now));
    m_lastTick = now;
    if (m_restoreAt && now >= *m_restoreAt) {
        m_restoreAt.reset();
        if (!m_speaking) {
            m_controls.downSeconds = float(m_restoreTiming.downSeconds);
            m_controls.upSeconds = float(m_restoreTiming.upSeconds);
            m_controls.targetGain = 1.0f;
        }
    }
    const double target = m_controls.targetGain.load();
    // Only the whole-sound way ramps here; on a route the gain stage smooths towards the target
    // itself, and the tick merely ends the hold.
    if (m_volume && m_volumeFactor != target) {
        const double tau = target < m_volumeFactor ? m_controls.downSeconds.load() : m_controls.upSeconds.load();
        double next = rampedGain(m_volumeFactor, target, elapsed, tau);
        // Snapping to the exact target lets the equality tests end the ramp: with a target of
        // 0.15, a step to 0.151 is set as 0.15.
        if (std::abs(next - target) < 0.002) next = target;  // the last step is below hearing
        if (next != m_volumeFactor) {
            const Result<void> set = m_volume->setFactor(next);
            if (!set) {
                Diagnostics::write(set.failure().logText);
                // Each failing step is logged, but the signal goes out once until the next start
                // clears the flag.
                if (set.failure().userText == restoreNotSavedText() && !m_refusalTold) {
                    m_refusalTold = true;
                    emit lowerRefused(set.failure());
                }
            }
            // Advanced even when the set failed, so the ramp still reaches its target and the
            // timer can stop.
            m_volumeFactor = next;
        }
    }
    // A pending hold keeps the timer running even when the volume is already at its target.
    const bool moving = m_restoreAt || (m_volume && m_volumeFactor != m_controls.targetGain.load());
    if (!moving) m_timer->stop();
}

}  // namespace tolveramin
