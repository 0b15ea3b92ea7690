#pragma once

#include "core/result.h"
#include "reader/sound_target.h"

#include <QCoroTask>

#include <optional>

namespace tolveramin {

// What reading asks of the game-audio capture and ducking. Main thread; the tasks run on it.
class GameAudio {
public:
    virtual ~GameAudio() = default;
    // Taps the sound of `target`, lowers it while a line is spoken and feeds the pitch
    // monitor. A failure carries the Russian status text that says reading goes on without
    // the game's sound.
    virtual QCoro::Task<Result<void>> start(SoundTarget target) = 0;
    // A streaming client's sound waits until its picture streams steadily. Called by every
    // scan step while the sound is pending: none while it waits, else the outcome of the
    // attachment (a failure carries the status text, as `start` does).
    virtual QCoro::Task<std::optional<Result<void>>> startWhenStreaming(SoundTarget target) = 0;
    // Restores the game's volume and ends the tap (the route's tap flag is cleared).
    virtual void stop() = 0;
};

}  // namespace tolveramin
