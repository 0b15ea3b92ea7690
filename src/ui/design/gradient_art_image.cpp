/*
 * Paints cached artwork through a rounded clip. Style, amplitude and blur select the artwork,
 * while angle, scale and corner radius only affect how it is painted, so animating those does not
 * render it anew.
 */
#include "ui/design/gradient_art_image.h"

#include "ui/design/gradient_art.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolveramin {

GradientArtImage::GradientArtImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template <typename T> void GradientArtImage::set(T& field, T value)
{
    if (field == value) return;
    field = value;
    emit changed();
    update();
}

void GradientArtImage::setStyle(const QString& v)
{
    // Tested here as well because set() does not report whether it changed anything, and
    // styleChanged must not fire for an equal value.
    if (m_style == v) return;
    set(m_style, v);
    emit styleChanged();
}
void GradientArtImage::setAmplitude(double v) { set(m_amplitude, v); }
void GradientArtImage::setBlur(double v) { set(m_blur, v); }
void GradientArtImage::setAngle(double v) { set(m_angle, v); }
void GradientArtImage::setArtScale(double v) { set(m_artScale, v); }
void GradientArtImage::setCornerRadius(double v) { set(m_cornerRadius, v); }

bool GradientArtImage::hasArt() const
{
    // Reading this renders the artwork if it is not cached yet.
    return !GradientArt::image(GradientStyle::named(m_style), float(m_amplitude), m_blur).isNull();
}

void GradientArtImage::paint(QPainter* painter)
{
    const QImage art = GradientArt::image(GradientStyle::named(m_style), float(m_amplitude), m_blur);
    if (art.isNull()) return;  // the tile then shows only its rim and glow
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), m_cornerRadius, m_cornerRadius);
    // Set before the transforms, so the clip stays upright while the art turns.
    painter->setClipPath(clip);
    // A 100×100 item has a diagonal of about 141, which a side of 150 covers at any angle when the
    // scale is at least 1.
    const double side = 1.5 * std::max(width(), height());
    painter->translate(width() / 2, height() / 2);
    painter->rotate(m_angle);
    painter->scale(m_artScale, m_artScale);
    painter->drawImage(QRectF(-side / 2, -side / 2, side, side), art);
}

}  // namespace tolveramin
