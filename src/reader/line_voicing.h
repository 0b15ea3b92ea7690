#pragma once

#include "core/clock.h"
#include "core/gender.h"
#include "core/subtitle_line.h"
#include "reader/video_phrase.h"

#include <QString>

#include <optional>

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
    // Stops what is said and says `text` again, with the named speaker's voice and delivery,
    // else with the voice for `gender`.
    virtual void replay(const QString& text, Gender gender, const std::optional<QString>& speaker) = 0;
    // The user's correction of a transcript line: kept in the game's dictionary, the line
    // replaced in the transcript and said again (an empty text only clears the correction).
    virtual void applyFix(const SubtitleLine& line, const QString& text) = 0;
};

}  // namespace tolveramin
