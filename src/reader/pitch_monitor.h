#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "reader/line_assembly_context.h"
#include "reader/sound_target.h"

#include <QCoroTask>

#include <optional>

namespace tolveramin {

// What reading asks of the game-audio pitch and speech monitor. Main thread.
class PitchMonitor {
public:
    virtual ~PitchMonitor() = default;
    // The voice pitch in hertz over the last `windowSeconds` of the game's sound; none when
    // no voice was heard.
    [[nodiscard]] virtual std::optional<float> estimate(double windowSeconds) const = 0;
    // Records the monitor's samples into the game-audio route while no process tap feeds
    // it (on), or stops doing so (off).
    virtual void setRouteRecording(bool on) = 0;
    // Listens to `target` again, after the capture was repaired.
    virtual Result<void> restart(SoundTarget target) = 0;
    virtual QCoro::Task<void> stop() = 0;
    // The share of the span in which speech was heard, and whether music ruled it. None when
    // the span was not listened to.
    [[nodiscard]] virtual SpeechShare speechShare(SteadyTime /*from*/, SteadyTime /*to*/) const { return {}; }
};

}  // namespace tolveramin
