#pragma once

#include "core/result.h"
#include "platform/capture_backend.h"
#include "reader/sound_target.h"

#include <QCoroTask>

namespace tolveramin {

// What reading asks of video mode. Main thread.
class VideoReading {
public:
    virtual ~VideoReading() = default;
    // Starts video capture of the prepared picture and sound: reading the video's captions
    // (then it starts the scan loop through the reader) or listening to its speech. A
    // failure carries the Russian status text.
    virtual QCoro::Task<Result<void>> start(CaptureTarget picture, SoundTarget sound) = 0;
    // Ends the video chain, the video watch and the speech listener; the listener finishes
    // stopping afterwards.
    virtual void stop() = 0;
    // The video is paused (its watch says so).
    [[nodiscard]] virtual bool paused() const = 0;
};

}  // namespace tolveramin
