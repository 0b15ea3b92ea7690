/*
 * Works out heights and positions from plain numbers, with place() and requestedHeight() sharing
 * one measure of the content.
 */
#include "ui/design/fill_last_layout.h"

#include <algorithm>

namespace tolveramin {

double FillLastLayout::contentHeight(const QList<double>& heights, double spacing)
{
    double total = 0;
    for (double h : heights) total += h;
    // The clamp keeps an empty list from counting minus one gaps.
    return total + spacing * double(std::max<qsizetype>(heights.size() - 1, 0));
}

double FillLastLayout::requestedHeight(const QList<double>& heights, double spacing, double minHeight)
{
    return std::max(minHeight, contentHeight(heights, spacing));
}

QList<FillLastLayout::Slot> FillLastLayout::place(const QList<double>& heights, double spacing,
                                                  double top, double boundsHeight)
{
    QList<double> proposed = heights;
    const double total = contentHeight(heights, spacing);
    // Heights 40 and 60 with spacing 10 total 110; in bounds of 150 the last grows to 100.
    if (!proposed.isEmpty() && boundsHeight > total) proposed.last() += boundsHeight - total;
    QList<Slot> placed;
    double y = top;
    for (double h : proposed) {
        placed.append({y, h});
        y += h + spacing;
    }
    return placed;
}

}  // namespace tolveramin
