#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "platform/audio_router.h"
#include "reader/ducking_dsp.h"
#include "reader/game_audio_fanout.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tolveramin {

// The ducking settings of the voice settings, as the ducker reads them.
struct DuckSettings {
    bool duckOriginal = true;    // lower the game's sound while a line plays
    double duckLevel = 0.15;     // what remains of it, 0…1
    bool duckSpeechOnly = true;  // only the voice band instead of all of it
    bool removeVoice = false;    // take the centre voice out all the time
    int duckSmoothness = 1;      // 0 fast, 1 normal, 2 soft

    bool operator==(const DuckSettings&) const = default;
};

// How fast the sound goes down and comes back, and how long it waits after a line.
struct DuckTiming {
    double holdSeconds = 0.45;
    double downSeconds = 0.12;
    double upSeconds = 0.5;

    [[nodiscard]] static DuckTiming forSmoothness(int smoothness);
    bool operator==(const DuckTiming&) const = default;
};

// The failure texts of the ducker.
namespace DuckError {
[[nodiscard]] Failure noAudio(const QString& logText);
[[nodiscard]] Failure noOutput(const QString& logText);
// "Не удалось перехватить звук игры (step, код N)."
[[nodiscard]] Failure os(const QString& step, int status, const QString& logText);
}  // namespace DuckError

// The status line after a failed start: game mode says reading goes on without ducking.
[[nodiscard]] QString duckingFailedStatus(const Failure& failure, bool videoMode);

// Lowers the captured application's sound while a line is spoken and raises it again.
//
// With "speech only" the application's streams are routed through the ducking gain stage
// (DuckingDsp) on the sound server's thread, so only the voice band of the centre is lowered
// (and with voice removal the centre voice is taken out for good). Otherwise the streams'
// own volume follows the same one-pole ramps, moved in small steps by `tick()`. Either way
// a copy of the sound goes to the listener through GameAudioFanOut, and its loudness to
// GameLoudness.
//
// Main thread. The ramps of the volume and the hold before the sound comes back are timed by
// `clock`; `tick()` runs every 20 ms from the ducker's timer while something is moving, or
// by hand in tests (`setTimerDriven(false)`).
class GameAudioDucker : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMilliseconds = 20;

    GameAudioDucker(AudioRouter& router, Clock& clock, QObject* parent = nullptr);
    ~GameAudioDucker() override;

    // Where the settings come from; read at each start and each update. Default: the defaults.
    void setSettingsSource(std::function<DuckSettings()> source);
    // The listener of the game's sound (mono, on the worker thread); takes effect at the next
    // start. Empty: none (the loudness is still measured).
    void setOnSamples(GameAudioFanOut::Listener listener);
    [[nodiscard]] bool hasListener() const { return bool(m_listener); }

    // Stops any earlier capture, then takes the application's sound in hand. NotFound (with
    // the "no audio" text) when the application plays nothing.
    Result<void> start(const AudioApplication& app);
    // Gives the sound back as it was. Idempotent.
    void stop();
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] const std::optional<AudioApplication>& application() const { return m_app; }

    // True when a dubbed line starts playing, false when it ends: lowers the sound, or raises
    // it after the hold unless a line starts again meanwhile. Never fails.
    void updateDucking(bool speaking);

    // Moves the volume ramp and ends the hold when its time has come.
    void tick();
    void setTimerDriven(bool driven);

    // Read-outs of what the audio stage is told.
    [[nodiscard]] float targetGain() const { return m_controls.targetGain.load(); }
    [[nodiscard]] float downSeconds() const { return m_controls.downSeconds.load(); }
    [[nodiscard]] float upSeconds() const { return m_controls.upSeconds.load(); }
    [[nodiscard]] bool speechOnly() const { return m_controls.speechOnly.load(); }
    [[nodiscard]] bool removeVoice() const { return m_controls.removeVoice.load(); }
    [[nodiscard]] bool restorePending() const { return m_restoreAt.has_value(); }
    // Whether the sound runs through the gain stage (true) or is lowered by volume (false).
    [[nodiscard]] bool isRouted() const { return bool(m_route); }
    // The volume factor set last on the streams (whole-sound mode).
    [[nodiscard]] double volumeFactor() const { return m_volumeFactor; }

signals:
    void activeChanged(bool active);
    // A stream the application opened while ducking was left as it is, as its way back could
    // not be saved; once per start.
    void lowerRefused(const Failure& failure);

private:
    class Processor;
    Result<void> plumb(const DuckSettings& settings);
    void applyFlags(const DuckSettings& settings);
    void scheduleTicks();

    AudioRouter& m_router;
    Clock& m_clock;
    std::function<DuckSettings()> m_settings;
    GameAudioFanOut::Listener m_listener;
    DuckingControls m_controls;
    std::unique_ptr<Processor> m_processor;
    std::unique_ptr<GameAudioFanOut> m_fanOut;
    std::unique_ptr<AudioRoute> m_route;
    std::unique_ptr<AudioVolume> m_volume;
    std::unique_ptr<AudioTap> m_tap;
    std::optional<AudioApplication> m_app;
    bool m_active = false;
    bool m_speaking = false;
    std::optional<SteadyTime> m_restoreAt;
    DuckTiming m_restoreTiming;
    double m_volumeFactor = 1.0;
    bool m_refusalTold = false;
    SteadyTime m_lastTick{};
    bool m_timerDriven = true;
    QTimer* m_timer = nullptr;
};

}  // namespace tolveramin
