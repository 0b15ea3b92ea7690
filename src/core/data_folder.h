#pragma once

#include <QString>

namespace tolveramin {

// The program's data folder, "$XDG_DATA_HOME/TOLVERAMIN" (by default
// "~/.local/share/TOLVERAMIN"), and the settings folder "$XDG_CONFIG_HOME/TOLVERAMIN".
// The environment is read on every call, so a test that points XDG_DATA_HOME elsewhere
// is obeyed at once. Callable from any thread.
namespace DataFolder {

[[nodiscard]] QString path();
// A file or folder inside the data folder; `name` is one of the program's own names.
[[nodiscard]] QString file(const QString& name);
// Creates the data folder (and missing parents); false when it cannot be made.
bool ensure();

[[nodiscard]] QString configPath();

// True when `id` can be used as one file name inside one of our folders: not empty, at
// most 128 characters, letters, digits, '-', '_' and '.', and not "." or "..".
[[nodiscard]] bool isSafeName(const QString& id);

}  // namespace DataFolder
}  // namespace tolveramin
