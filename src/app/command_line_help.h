#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// What the program prints on the terminal for "--help" (or "-h") and "--version" (or "-V"),
// in the interface language; none when the arguments ask for neither. The program prints it
// and ends before it opens a window, so it answers without a display.
[[nodiscard]] std::optional<QString> terminalAnswer(const QStringList& arguments, const QString& version);

}  // namespace tolveramin
