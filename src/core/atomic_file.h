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
[[nodiscard]] Result<void> write(const QString& path, const QByteArray& bytes);

// Moves a damaged file aside as "<path>.corrupt-<yyyyMMdd-HHmmss>" (with "-2", "-3", … when
// that name is taken, so an earlier damaged copy is never replaced) and checks the rename.
// Returns the new path, or nothing when the file could not be moved: the caller must then
// not write over `path`.
[[nodiscard]] std::optional<QString> moveAside(const QString& path, const QDateTime& nowUtc);

}  // namespace AtomicFile
}  // namespace tolveramin
