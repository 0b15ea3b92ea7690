/*
 * Renders a tinted symbol: setting the name resolves it to a resource path, and paint() draws that
 * SVG into an image at device resolution, recolours it and puts it on the item. Both setters
 * ignore an unchanged value and otherwise schedule a repaint.
 */
#include "ui/design/symbol_icon.h"

#include "ui/design/symbol_icons.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <cmath>

namespace tolveramin {

SymbolIcon::SymbolIcon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

void SymbolIcon::setName(const QString& name)
{
    if (name == m_name) return;
    m_name = name;
    // Set before the signal, because known reads it and shares nameChanged.
    m_file = SymbolIcons::file(name);
    emit nameChanged();
    update();
}

void SymbolIcon::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolIcon::paint(QPainter* painter)
{
    if (m_file.isEmpty() || width() <= 0 || height() <= 0) return;
    QSvgRenderer svg(m_file);
    if (!svg.isValid()) return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole device pixels: 15 units at a ratio of 1.25 make 19.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The scope ends this painter before the image is changed and drawn.
        QPainter p(&image);
        // Keep the drawing's aspect, centred in the item.
        QSizeF drawn = QSizeF(svg.viewBoxF().size()).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        svg.render(&p, QRectF(QPointF((pixels.width() - drawn.width()) / 2,
                                      (pixels.height() - drawn.height()) / 2), drawn));
        // SourceIn keeps the drawing's alpha and replaces its colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), m_color);
    }
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

}  // namespace tolveramin
