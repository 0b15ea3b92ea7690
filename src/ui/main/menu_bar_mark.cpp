/*
 * Paints the tray picture for a reader state from the controller symbol and a few drawn shapes.
 * image() looks in a per-state cache and calls render() on a miss; render() whitens the symbol,
 * then draws it twice, each time clipped to one half from crackHalf(). A failed drawing travels
 * back as a null image and is not cached.
 */
#include "ui/main/menu_bar_mark.h"

#include "ui/design/symbol_icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace tolveramin {

namespace {

// Fractions of the rectangle, top to bottom. The first y is 0 and the last is 1, so the crack cuts
// right through.
constexpr std::array<QPointF, 6> kCrack{{{0.54, 0}, {0.50, 0.22}, {0.58, 0.38}, {0.49, 0.55}, {0.56, 0.72}, {0.47, 1}}};
constexpr double kScale = 2;

}  // namespace

QPainterPath MenuBarMark::crackHalf(const QRectF& r, bool left)
{
    QPainterPath path(QPointF(left ? r.left() : r.right(), r.top()));
    // Both halves follow the same points, so before the tilt they meet without gap or overlap.
    for (const QPointF& p : kCrack) path.lineTo(r.left() + p.x() * r.width(), r.top() + p.y() * r.height());
    path.lineTo(left ? r.left() : r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

QImage MenuBarMark::render(State state)
{
    QSvgRenderer svg(SymbolIcons::file(QStringLiteral("gamecontroller.fill")));
    if (!svg.isValid()) return {};
    QImage out(int(26 * kScale), int(18 * kScale), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(kScale);

    // The controller in one colour: the symbol's shape filled white. The tray has no template
    // images on Linux, and panels are mostly dark.
    QImage pad(int(19 * kScale), int(19 * kScale), QImage::Format_ARGB32_Premultiplied);
    pad.fill(Qt::transparent);
    {
        QPainter p(&pad);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, pad.width(), pad.height()));
        // SourceIn keeps the alpha already painted and takes only the new colour, so the fill
        // whitens the shape and not the square.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pad.rect(), Qt::white);
    }
    pad.setDevicePixelRatio(kScale);

    QPainter p(&out);
    if (!p.isActive()) return {};
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(state == State::Idle ? 0.55 : 1.0);
    // The mark in a 24 × 18 frame, turned 8° anticlockwise about its centre.
    const QRectF padRect(2.5, -0.5, 19, 19);
    p.save();
    p.translate(padRect.center());
    p.rotate(-8);
    p.translate(-padRect.center());
    p.save();
    p.setClipPath(crackHalf(padRect, true));
    p.drawImage(padRect, pad);
    p.restore();
    p.save();
    p.translate(0.6, 0.4);
    p.translate(padRect.bottomLeft());
    // Swings the right half 7° clockwise about the bottom left corner. The clip is set after the
    // transform and so tilts with the picture; the restore() before it has dropped the left half's
    // clip.
    p.rotate(7);
    p.translate(-padRect.bottomLeft());
    p.setClipPath(crackHalf(padRect, false));
    p.drawImage(padRect, pad);
    p.restore();
    p.restore();

    p.setOpacity(1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (state == State::Running) {
        p.drawEllipse(QRectF(26 - 5 + 1, 0 + 1, 5, 5).translated(-1, 0));
    } else if (state == State::Speaking) {
        const std::array<double, 3> heights{3, 6, 4};
        double x = 26 - 7 + 2 - 1;
        for (double h : heights) {
            // Centred on y = 3.5: the bar of height 6 runs from 0.5 to 6.5, that of height 3 from
            // 2 to 5.
            p.drawRoundedRect(QRectF(x, (7 - h) / 2, 1.6, h), 0.8, 0.8);
            x += 1.6 + 1;
        }
    }
    return out;
}

QImage MenuBarMark::image(State state)
{
    static QHash<int, QImage> cache;
    if (const auto found = cache.constFind(int(state)); found != cache.constEnd()) return *found;
    QImage drawn = render(state);
    if (drawn.isNull()) return {};
    // Set before the insert, so that the cached image carries the text too.
    drawn.setText(QStringLiteral("Description"), QStringLiteral("TOLVERAMIN"));
    cache.insert(int(state), drawn);
    return drawn;
}

}  // namespace tolveramin
