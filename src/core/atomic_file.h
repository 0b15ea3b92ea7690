#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tolveramin {

// Whole-file writes that either land completely or leave the old file as it was, and the
// one way a damaged file is moved out of the way.
namespace AtomicFile {

// Writes `bytes` to a temporary file beside `path`, checks that every byte was written and
// flushed to the disk (a full disk often fails only at the flush), and only then renames it
// over `path`. On any failure the temporary file is removed, the old file stays, and the
// Failure says why (logText names the path and the system's reason; userText is empty for
// the caller to fill).
// With OwnerOnly the file is readable and writable by its owner alone (0600) from the
// moment it exists, whatever mode an older file had: for files that hold a secret.
// Missing folders on the way are made, unless `folder` is MustExist (a place the user chose).
enum class Access { Default, OwnerOnly };
enum class Folder { Make, MustExist };
[[nodiscard]] Result<void> write(const QString& path, const QByteArray& bytes, Access access = Access::Default,
                                 Folder folder = Folder::Make);

// The largest settings, character or dictionary file read: a bigger one is taken as damaged
// (it would be read whole, and rewritten whole on every change).
inline constexpr qint64 kReadCapBytes = 8 * 1024 * 1024;

// The whole file, or nothing when it cannot be opened or is larger than `cap`.
[[nodiscard]] std::optional<QByteArray> readCapped(const QString& path, qint64 cap = kReadCapBytes);

// Moves a damaged file aside as "<path>.corrupt-<yyyyMMdd-HHmmss>" (with "-2", "-3", … when
// that name is taken, so an earlier damaged copy is never replaced) and checks the rename.
// Returns the new path, or nothing when the file could not be moved: the caller must then
// not write over `path`.
[[nodiscard]] std::optional<QString> moveAside(const QString& path, const QDateTime& nowUtc);

}  // namespace AtomicFile
}  // namespace tolveramin
