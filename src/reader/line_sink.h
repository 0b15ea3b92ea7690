#pragma once

#include "core/clock.h"
#include "reader/video_phrase.h"

#include <QString>

namespace tolveramin {

// Where line assembly hands its results. The reader implements it; every call is made on the
// main thread, synchronously, and must return at once (voicing continues in its own tasks).
class LineSink {
public:
    virtual ~LineSink() = default;
    // One game subtitle line as read (with its "name: text" label when it has one).
    // `deadline`: when its speech should be over; `shownAt`: when the subtitle was first read;
    // `stacked`: more lines of the same stacked subtitle follow.
    virtual void speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt,
                           bool stacked) = 0;
    // One settled video caption phrase.
    virtual void videoPhrase(const VideoPhrase& phrase) = 0;
    // The line now on screen as read, before it is voiced (the reader shows it and moves its
    // pipeline to "recognized"; it publishes only real changes).
    virtual void showRecognized(const QString& sourceText) = 0;
    // The zone has shown no text for a while: forget the last spoken line, so that the same
    // subtitle shown again is judged afresh by line voicing.
    virtual void forgetSpokenLine() = 0;
};

}  // namespace tolveramin
