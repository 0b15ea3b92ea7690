#pragma once

#include <QString>

namespace tolveramin {

// What reading asks of the session journal. Main thread; returns at once.
class ReadingJournal {
public:
    virtual ~ReadingJournal() = default;
    // Opens a session labelled with the source (an open one is ended first).
    virtual void begin(const QString& sourceLabel) = 0;
    // Ends the open session; nothing when none is open.
    virtual void end() = 0;
};

}  // namespace tolveramin
