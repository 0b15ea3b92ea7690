#pragma once

#include <QString>

#include <cstdint>

namespace tolveramin {

// The program's one diagnostic log, "diagnostics.log" in the data folder. Each call appends
// one line "2026-05-04 17:03:21 +0000 <program path> <message>\n" and closes the file again,
// so the line is on disk when the call returns. Callers compose English messages and escape
// outside values themselves; the message is written as given.
//
// Callable from any thread: one lock keeps overlapping calls from interleaving. Never fails
// its caller; a line that cannot be written is lost.
namespace Diagnostics {

void write(const QString& message);

// The log and its two older generations ("diagnostics.log.1", "diagnostics.log.2") never
// hold more than this in all: a line that would take the log past a third of it first moves
// ".1" to ".2" (dropping the oldest) and the log to ".1", so the log cannot fill the disk.
inline constexpr std::int64_t kLimitBytes = 20 * 1024 * 1024;
inline constexpr int kOldGenerations = 2;

// Only for tests: another limit for all three files (0 restores the default).
void setLimitBytesForTesting(std::int64_t bytes);

[[nodiscard]] QString logPath();

// Outside text (a window title, a recognised line) made safe for one log line: line breaks
// and other control characters become escapes.
[[nodiscard]] QString escaped(const QString& outside);

}  // namespace Diagnostics
}  // namespace tolveramin
