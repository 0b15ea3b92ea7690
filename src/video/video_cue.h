#pragma once

#include <QString>

namespace tolveramin {

// One subtitle cue of a dubbed video: seconds from the video's start, the recognised text and
// the translation that was spoken.
struct VideoCue {
    double start = 0;
    double end = 0;
    QString source;
    QString text;
    friend bool operator==(const VideoCue&, const VideoCue&) = default;
};

}  // namespace tolveramin
