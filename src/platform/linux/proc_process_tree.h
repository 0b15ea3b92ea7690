#pragma once

#include <QSet>
#include <QString>

namespace tolveramin {

// What /proc tells about a process and the processes below it.
namespace ProcProcessTree {

// `pid` and every living descendant of it (children, their children…). Empty when `pid` is
// not a living process. Reads `procRoot`/<n>/stat of every process once.
[[nodiscard]] QSet<qint64> selfAndDescendants(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

// The parent pid from one line of /proc/<n>/stat; 0 when the line cannot be read. The
// command name in parentheses may itself hold spaces and parentheses.
[[nodiscard]] qint64 parentFromStat(const QByteArray& statLine);

// The file name of the program the process runs (its exe link, else its comm); empty when
// the process cannot be read.
[[nodiscard]] QString binaryName(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

}  // namespace ProcProcessTree
}  // namespace tolveramin
