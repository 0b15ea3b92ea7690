/*
 * Answers questions about processes by reading a /proc-like directory: one pass over the numeric
 * entries turns each stat file's parent pid into a parent-to-children map, which is then walked
 * from the starting pid.
 */
#include "platform/linux/proc_process_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

namespace tolveramin::ProcProcessTree {

qint64 parentFromStat(const QByteArray& statLine)
{
    // "<pid> (<comm>) <state> <ppid> …": the name ends at the last ')'.
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0) return 0;
    // Counting starts after the name: "12 (a b) S 7 7" leaves "S 7 7", so field 0 is the state and
    // field 1 the parent, 7.
    const QList<QByteArray> fields = statLine.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2) return 0;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    return ok && parent >= 0 ? parent : 0;
}

QSet<qint64> selfAndDescendants(qint64 pid, const QString& procRoot)
{
    QSet<qint64> tree;
    if (pid <= 0 || !QFileInfo::exists(QStringLiteral("%1/%2/stat").arg(procRoot).arg(pid))) return tree;
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 child = entry.toLongLong(&numeric);
        if (!numeric) continue;
        QFile stat(QStringLiteral("%1/%2/stat").arg(procRoot, entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;  // it ended meanwhile
        const qint64 parent = parentFromStat(stat.readAll());
        // A 0 means an unreadable line or no parent, so such a process is not hung below anything.
        if (parent > 0) children[parent].push_back(child);
    }
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 next = pending.takeLast();
        if (tree.contains(next)) continue;  // a loop can only come from a torn read
        tree.insert(next);
        // A pid without children yields an empty list here and adds no map entry.
        pending.append(children.value(next));
    }
    return tree;
}

QString binaryName(qint64 pid, const QString& procRoot)
{
    if (pid <= 0) return {};
    // The link cannot be read for every process, for instance another user's; comm then serves
    // instead, with its trailing newline trimmed.
    const QString exe = QFileInfo(QStringLiteral("%1/%2/exe").arg(procRoot).arg(pid)).symLinkTarget();
    if (!exe.isEmpty()) return QFileInfo(exe).fileName();
    QFile comm(QStringLiteral("%1/%2/comm").arg(procRoot).arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

}  // namespace tolveramin::ProcProcessTree
