/*
 * Stacks its visible children from top to bottom during Qt Quick's polish step. Changed settings,
 * children or size only request a polish, so several changes before a frame share one pass. That
 * pass measures the children, lets FillLastLayout compute the slots and writes the geometry back.
 */
#include "ui/design/fill_last_stack.h"

#include "ui/design/fill_last_layout.h"

#include <algorithm>

namespace tolveramin {

FillLastStack::FillLastStack(QQuickItem* parent) : QQuickItem(parent) {}

void FillLastStack::setSpacing(double spacing)
{
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FillLastStack::setMinHeight(double minHeight)
{
    if (minHeight == m_minHeight) return;
    m_minHeight = minHeight;
    emit minHeightChanged();
    polish();
}

QList<QQuickItem*> FillLastStack::laidOut() const
{
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems())
        if (child->isVisible()) items << child;
    return items;
}

void FillLastStack::itemChange(ItemChange change, const ItemChangeData& data)
{
    // These three signals cover what the measuring pass reads from a child.
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this, a child moved to another parent would go on triggering polishes here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FillLastStack::geometryChange(const QRectF& next, const QRectF& previous)
{
    QQuickItem::geometryChange(next, previous);
    // Child positions are relative to the column, so merely moving it needs no new layout.
    if (next.size() != previous.size()) polish();
}

void FillLastStack::updatePolish()
{
    // Ignores a nested call made while the geometry is being written.
    if (m_placing) return;
    m_placing = true;
    const QList<QQuickItem*> items = laidOut();
    double naturalWidth = 0;
    for (QQuickItem* item : items) naturalWidth = std::max(naturalWidth, item->implicitWidth());
    setImplicitWidth(naturalWidth);
    // Without an explicit width the column is as wide as its widest child.
    const double w = widthValid() ? width() : naturalWidth;
    // Natural heights at the column's width: give each its width first, then read its height.
    QList<double> heights;
    for (QQuickItem* item : items) {
        // Wrapped text, for example, reports its implicit height for the width it has.
        item->setWidth(w);
        heights << item->implicitHeight();
    }
    // Must precede the height() below: a column with no explicit height takes its height from this
    // value.
    setImplicitHeight(FillLastLayout::requestedHeight(heights, m_spacing, m_minHeight));
    const auto placed = FillLastLayout::place(heights, m_spacing, 0, height());
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(QPointF(0, placed[i].y));
        items[i]->setSize(QSizeF(w, placed[i].height));
    }
    m_placing = false;
}

}  // namespace tolveramin
