#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "reader/video_phrase.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <span>

namespace tolveramin {

// Turns the sound of a video's window into timed phrases. Video reading makes one when the
// video is dubbed by what is said in it, sets `origin` and `onPhrase`, starts it, and feeds it
// the window's sound from the ducker. `feed` is called on the audio thread and returns at once;
// `onPhrase` is called on the listener's own thread, never on the main thread.
class VideoListener {
public:
    using PhraseSink = std::function<void(const VideoPhrase&)>;

    virtual ~VideoListener() = default;

    // Set before `start`.
    virtual void setOnPhrase(PhraseSink sink) = 0;
    // Phrase times are seconds since this moment.
    virtual void setOrigin(SteadyTime origin) = 0;

    // (Re)starts listening for a language code or "auto". A failure carries the Russian text
    // shown in the status line.
    virtual QCoro::Task<Result<void>> start(QString language) = 0;
    // Stops listening; safe when not started.
    virtual QCoro::Task<void> stop() = 0;
    // A block of mono float samples at `sampleRate`; the work is queued.
    virtual void feed(std::span<const float> samples, double sampleRate) = 0;
};

}  // namespace tolveramin
