#pragma once

#include "voicing/line_journal.h"

#include <QList>

namespace tolveramin {

// A session journal that keeps every line it is given.
class RecordingLineJournal final : public LineJournal {
public:
    QList<JournalLine> lines;
    void add(const JournalLine& line) override { lines.append(line); }
};

}  // namespace tolveramin
