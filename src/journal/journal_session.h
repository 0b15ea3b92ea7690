#pragma once

#include "voicing/line_journal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolveramin {

// One reading session: from a start of reading to its stop, with every line voiced in it in
// the order they were voiced. A value: copied into and out of the journal.
struct JournalSession {
    QUuid id = QUuid::createUuid();  // also names the session's file
    QDateTime started;
    std::optional<QDateTime> ended;  // none while it is open, or when it was never ended
    QString sourceLabel;
    QList<JournalLine> lines;

    bool operator==(const JournalSession&) const = default;
};

}  // namespace tolveramin
