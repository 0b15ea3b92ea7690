#pragma once

#include <QPalette>

namespace tolveramin {

// The palette of the program's standard controls (menus, switches, sliders, progress bars,
// dialogs, text fields): dark, with white text and the accent of the design system, so no
// control shows the toolkit's light default over the dark window.
[[nodiscard]] QPalette darkPalette();

}  // namespace tolveramin
