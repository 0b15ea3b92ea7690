#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace tolveramin::AtomicFile {

Result<void> write(const QString& path, const QByteArray& bytes, Access access, Folder folder)
{
    if (folder == Folder::Make) QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    auto failed = [&](const QString& step) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Failure{FailureKind::Io, QString(), QStringLiteral("cannot write %1 (%2: %3); the old file is kept")
                                                       .arg(path, step, reason)};
    };
    if (!file.open(QIODevice::WriteOnly)) return failed(QStringLiteral("open"));
    // The temporary file takes an older file's mode; a secret must never be readable by others,
    // not even for the moment before the rename.
    if (access == Access::OwnerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        return failed(QStringLiteral("chmod"));
    // QSaveFile buffers small writes and its commit() renames even when the last flush
    // failed: check the write and the flush first.
    if (file.write(bytes) != bytes.size()) return failed(QStringLiteral("write"));
    if (!file.flush() || file.error() != QFileDevice::NoError) return failed(QStringLiteral("flush"));
    if (!file.commit())
        return Failure{FailureKind::Io, QString(),
                       QStringLiteral("cannot write %1 (commit: %2); the old file is kept").arg(path, file.errorString())};
    return {};
}

std::optional<QByteArray> readCapped(const QString& path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > cap) return std::nullopt;
    // One byte past the cap is enough to know a file grew while it was read.
    QByteArray bytes = file.read(cap + 1);
    if (bytes.size() > cap) return std::nullopt;
    return bytes;
}

std::optional<QString> moveAside(const QString& path, const QDateTime& nowUtc)
{
    const QString stamp = nowUtc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 1000; ++n) {
        const QString aside = n == 1 ? path + QStringLiteral(".corrupt-") + stamp
                                     : path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
        if (QFileInfo(aside).exists() || QFileInfo(aside).isSymLink()) continue;
        // link + unlink instead of rename: a name that appeared meanwhile is never replaced.
        const QByteArray to = QFile::encodeName(aside);
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0) return aside;
            ::unlink(to.constData());
            return std::nullopt;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: a checked rename of a name just seen free.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) {
            if (std::rename(from.constData(), to.constData()) == 0) return aside;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tolveramin::AtomicFile
