/*
 * Paints a captured picture with a zone frame over it. The setters store a value only when it
 * differs and then ask for a repaint; paint() passes the item's size to draw(), which works from
 * the stored members alone and so can fill any painter. Both rectangles come from StageModel, and
 * the zone is laid out within the picture's area, not the item's.
 */
#include "ui/onboarding/zone_preview.h"

#include "ui/main/stage_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace tolveramin {

ZonePreview::ZonePreview(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &ZonePreview::zoneChanged, this, [this] { update(); });
}

QRectF ZonePreview::pictureArea(QSizeF size, QSizeF image) { return StageModel::imageFrame(size, image); }

QRectF ZonePreview::zoneFrame(QRectF area, double top, double bottom, double width, double midX)
{
    return StageModel::zoneRect(area, top, bottom, width, midX);
}

void ZonePreview::setImage(const QImage& image)
{
    // Copies of one QImage share this key, so setting the same picture again costs no pixel
    // comparison and no repaint.
    if (image.cacheKey() == m_image.cacheKey()) return;
    m_image = image;
    emit imageChanged();
    update();
}

void ZonePreview::setZone(double& field, double value)
{
    if (field == value) return;
    field = value;
    emit zoneChanged();
}

void ZonePreview::draw(QPainter& painter, QSizeF size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(QPointF(0, 0), size);
    QPainterPath outline;
    outline.addRoundedRect(whole, 14, 14);
    painter.setClipPath(outline);
    painter.fillRect(whole, Qt::black);
    if (hasPicture()) {
        const QRectF area = pictureArea(size, QSizeF(m_image.size()));
        painter.drawImage(area, m_image);
        const QColor zone = QColor::fromRgb(kZoneColor);
        QColor fill = zone;
        fill.setAlphaF(0.08);
        // Stroked inside: the pen's middle runs half its width within the frame.
        const double line = 1.5;
        const QRectF frame = zoneFrame(area, m_top, m_bottom, m_width, m_midX);
        // A 200 by 100 frame becomes 198.5 by 98.5, moved in by 0.75, so the line's outer edge
        // lies on the zone's edge.
        const QRectF inner = frame.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QPen pen(zone, line);
        pen.setDashPattern({6 / line, 5 / line});  // in pen widths: 6 drawn, 5 left out
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawRoundedRect(inner, 6, 6);
    }
    // The border is drawn unclipped and half a pixel in, so its one-pixel line stays whole and
    // within the item.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 38), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.restore();
}

void ZonePreview::paint(QPainter* painter) { draw(*painter, size()); }

}  // namespace tolveramin
