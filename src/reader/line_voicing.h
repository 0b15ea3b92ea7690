#pragma once

#include "core/clock.h"
#include "reader/video_phrase.h"

#include <QString>

namespace tolveramin {

// What reading asks of line voicing: it takes the lines that line assembly settles, and it
// starts and ends with reading. Main thread; every call returns at once (voicing runs in
// its own tasks).
class LineVoicing {
public:
    virtual ~LineVoicing() = default;
    virtual void speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt, bool stacked) = 0;
    virtual void videoPhrase(const VideoPhrase& phrase) = 0;
    virtual void forgetSpokenLine() = 0;
    // Reading starts: crowd voices, role lines and the recent-language memory are emptied.
    virtual void startReading() = 0;
    // Reading stops: the line task is cancelled.
    virtual void stop() = 0;
    // Runs the voice designs that waited for reading to stop.
    virtual void runPendingDesigns() = 0;
};

}  // namespace tolveramin
