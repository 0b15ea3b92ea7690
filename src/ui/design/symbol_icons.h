#pragma once

#include <QString>
#include <QStringList>

namespace tolveramin {

// Which bundled SVG drawing shows a symbol name of the views ("questionmark.circle",
// "play.fill", …). Any thread.
namespace SymbolIcons {

// The resource path of the drawing, empty for a symbol we have no drawing for.
[[nodiscard]] QString file(const QString& symbol);
[[nodiscard]] QStringList symbols();

}  // namespace SymbolIcons
}  // namespace tolveramin
