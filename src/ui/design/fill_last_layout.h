#pragma once

#include <QList>

namespace tolveramin {

// The arithmetic of a vertical stack whose last child also takes the height that is left:
// children keep their natural heights (none is shrunk), and the last one gets the surplus of
// the bounds over the content, so a column of cards ends flush with its container's bottom.
namespace FillLastLayout {

struct Slot {
    double y = 0;
    double height = 0;
    bool operator==(const Slot&) const = default;
};

// Natural heights plus spacing between neighbours.
[[nodiscard]] double contentHeight(const QList<double>& heights, double spacing);
// The height the stack asks for: its content, but at least `minHeight`.
[[nodiscard]] double requestedHeight(const QList<double>& heights, double spacing, double minHeight);
// Where each child goes inside bounds that start at `top` and are `boundsHeight` tall.
[[nodiscard]] QList<Slot> place(const QList<double>& heights, double spacing, double top,
                                double boundsHeight);

}  // namespace FillLastLayout
}  // namespace tolveramin
