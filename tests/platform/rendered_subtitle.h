#pragma once

// Subtitle pictures drawn with QPainter in a known font, for recognition tests and benchmarks.
// Needs a QGuiApplication (fonts). Tells where each line and each "Name:" prefix was drawn, in
// the recogniser's normalised space (origin lower-left), so tests can check boxes and colours.

#include "platform/text_recognizer.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace tolveramin::testing {

enum class Backdrop {
    Dark,   // a flat near-black picture
    Light,  // a flat near-white picture (dark text)
    Noise,  // coloured blotches and speckles, like a game scene behind the subtitle
    Bright, // a sky, snow or a lit room: light shapes on a light gradient, brighter than an outline
    Mixed,  // a dark scene on one side, a bright one on the other, the line running across both
    Busy,   // shapes and stripes of the whole brightness range and a dense speckle: foliage, crowds
    Shapes, // a bright ground with large saturated shapes behind the text: banners, flowers, a lit sign
};

enum class LineAlign { Centre, Left };

struct SubtitleSpec {
    QStringList lines;
    QString family = QStringLiteral("DejaVu Sans");
    int pixelSize = 32;
    bool bold = false;
    QSize size{1600, 200};
    Backdrop backdrop = Backdrop::Dark;
    std::optional<QColor> ground;        // a flat picture of this colour instead of the backdrop
    QColor textColour = Qt::white;
    std::optional<QColor> outline;       // drawn around the glyphs, 1/12 of the size wide
    double outlineWidth = 0;             // in pixels instead of 1/12 of the size, when above 0
    std::optional<QColor> shadow;        // a soft drop shadow below and right of the glyphs
    std::optional<QColor> nameColour;    // colours a leading "Name:" of each line
    LineAlign align = LineAlign::Centre;
    double leftMargin = 0.2;             // of the width, for left-aligned lines
    double lineSpacing = 1.35;           // of the pixel size
    double centreY = 0.5;                // of the height, from the top: middle of the block
    int groundBlur = 0;                  // box-blur radius of the backdrop in pixels (a scene out of focus)
    int textBlur = 0;                    // box-blur radius of the whole picture once the text is drawn
    quint32 seed = 7;
};

struct RenderedSubtitle {
    QImage image;             // Format_RGB32: bytes blue, green, red, alpha
    QList<TextBox> lineBoxes; // ink extent of each line's advance box, normalised
    QList<std::optional<TextBox>> nameBoxes;  // the coloured prefix of each line, when any
};

// Three passes of a box blur of `radius` pixels (close to a Gaussian), in place.
inline void boxBlur(QImage& image, int radius)
{
    if (radius <= 0) return;
    image = image.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> sums(std::size_t(std::max(w, h)) * 3 + 3);
    auto pass = [&](int count, auto pixelAt) {
        // One run of `count` pixels: each becomes the mean of the pixels within `radius`.
        sums[0] = sums[1] = sums[2] = 0;
        for (int i = 0; i < count; ++i) {
            const QRgb v = *pixelAt(i);
            sums[std::size_t(i + 1) * 3 + 0] = sums[std::size_t(i) * 3 + 0] + qRed(v);
            sums[std::size_t(i + 1) * 3 + 1] = sums[std::size_t(i) * 3 + 1] + qGreen(v);
            sums[std::size_t(i + 1) * 3 + 2] = sums[std::size_t(i) * 3 + 2] + qBlue(v);
        }
        for (int i = 0; i < count; ++i) {
            const int a = std::max(0, i - radius);
            const int b = std::min(count, i + radius + 1);
            const int n = b - a;
            *pixelAt(i) = qRgb((sums[std::size_t(b) * 3] - sums[std::size_t(a) * 3]) / n,
                               (sums[std::size_t(b) * 3 + 1] - sums[std::size_t(a) * 3 + 1]) / n,
                               (sums[std::size_t(b) * 3 + 2] - sums[std::size_t(a) * 3 + 2]) / n);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            pass(w, [row](int i) { return row + i; });
        }
        for (int x = 0; x < w; ++x) pass(h, [&image, x](int i) { return reinterpret_cast<QRgb*>(image.scanLine(i)) + x; });
    }
}

inline void paintBackdrop(QPainter& p, const SubtitleSpec& spec)
{
    const QRect all(QPoint(0, 0), spec.size);
    if (spec.ground) {
        p.fillRect(all, *spec.ground);
        return;
    }
    switch (spec.backdrop) {
    case Backdrop::Dark: p.fillRect(all, QColor(18, 20, 24)); break;
    case Backdrop::Light: p.fillRect(all, QColor(236, 234, 228)); break;
    case Backdrop::Bright: {
        QRandomGenerator random(spec.seed);
        QLinearGradient sky(0, 0, 0, spec.size.height());
        sky.setColorAt(0, QColor(150 + random.bounded(40), 185 + random.bounded(30), 225 + random.bounded(25)));
        sky.setColorAt(1, QColor(215 + random.bounded(30), 220 + random.bounded(30), 225 + random.bounded(30)));
        p.fillRect(all, sky);
        p.setPen(Qt::NoPen);
        // Clouds, snow drifts and lamps: light shapes, some of them as bright as the text.
        for (int i = 0; i < 90; ++i) {
            const int v = 175 + random.bounded(81);
            const QColor c(std::min(255, v + random.bounded(20) - 10), std::min(255, v + random.bounded(20) - 10),
                           std::min(255, v + random.bounded(20) - 10));
            const int w = 30 + random.bounded(spec.size.width() / 5);
            const int h = 10 + random.bounded(spec.size.height() / 2);
            p.setBrush(c);
            p.drawEllipse(random.bounded(spec.size.width()) - w / 2, random.bounded(spec.size.height()) - h / 2, w, h);
        }
        // A few darker things of the scene (branches, a roof's edge).
        for (int i = 0; i < 6; ++i) {
            const QColor c(90 + random.bounded(70), 90 + random.bounded(70), 90 + random.bounded(70));
            p.setBrush(c);
            p.drawRect(random.bounded(spec.size.width()), random.bounded(spec.size.height()), 4 + random.bounded(60),
                       3 + random.bounded(12));
        }
        break;
    }
    case Backdrop::Shapes: {
        QRandomGenerator random(spec.seed);
        QLinearGradient sky(0, 0, spec.size.width(), spec.size.height());
        sky.setColorAt(0, QColor(200 + random.bounded(40), 205 + random.bounded(35), 215 + random.bounded(35)));
        sky.setColorAt(1, QColor(225 + random.bounded(30), 215 + random.bounded(30), 195 + random.bounded(40)));
        p.fillRect(all, sky);
        p.setPen(Qt::NoPen);
        // Large shapes of strong colours, some as light as the text's fill, some as dark as its outline.
        static const QColor kHues[] = {QColor(230, 60, 50),  QColor(40, 110, 230), QColor(250, 210, 40),
                                       QColor(60, 180, 80),  QColor(240, 130, 200), QColor(120, 60, 170),
                                       QColor(250, 150, 30), QColor(90, 210, 230)};
        for (int i = 0; i < 14; ++i) {
            const QColor c = kHues[random.bounded(int(std::size(kHues)))];
            const int w = 60 + random.bounded(spec.size.width() / 4);
            const int h = 40 + random.bounded(spec.size.height());
            p.setBrush(c);
            const int x = random.bounded(spec.size.width()) - w / 2;
            const int y = random.bounded(spec.size.height()) - h / 2;
            if (random.bounded(2)) p.drawEllipse(x, y, w, h);
            else p.drawRoundedRect(x, y, w, h, 12, 12);
        }
        break;
    }
    case Backdrop::Mixed: {
        SubtitleSpec dark = spec;
        dark.backdrop = Backdrop::Noise;
        SubtitleSpec bright = spec;
        bright.backdrop = Backdrop::Bright;
        QRandomGenerator random(spec.seed);
        const int split = spec.size.width() * (35 + random.bounded(31)) / 100;
        const bool darkLeft = random.bounded(2) == 0;
        p.save();
        p.setClipRect(darkLeft ? QRect(0, 0, split, spec.size.height()) : QRect(split, 0, spec.size.width() - split, spec.size.height()));
        paintBackdrop(p, dark);
        p.setClipRect(darkLeft ? QRect(split, 0, spec.size.width() - split, spec.size.height()) : QRect(0, 0, split, spec.size.height()));
        paintBackdrop(p, bright);
        p.restore();
        break;
    }
    case Backdrop::Busy: {
        QRandomGenerator random(spec.seed);
        p.fillRect(all, QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 260; ++i) {
            const QColor c(random.bounded(256), random.bounded(256), random.bounded(256));
            const int w = 8 + random.bounded(spec.size.width() / 8);
            const int h = 6 + random.bounded(spec.size.height() / 2);
            p.setBrush(c);
            p.drawEllipse(random.bounded(spec.size.width()) - w / 2, random.bounded(spec.size.height()) - h / 2, w, h);
        }
        for (int i = 0; i < 120; ++i) {  // leaves and wires
            const QColor c(random.bounded(256), random.bounded(256), random.bounded(256));
            p.setPen(QPen(c, 1 + random.bounded(3)));
            const int x = random.bounded(spec.size.width());
            const int y = random.bounded(spec.size.height());
            p.drawLine(x, y, x + random.bounded(80) - 40, y + random.bounded(80) - 40);
        }
        p.setPen(Qt::NoPen);
        for (int i = 0; i < spec.size.width() * spec.size.height() / 200; ++i) {
            const QColor c(random.bounded(256), random.bounded(256), random.bounded(256));
            p.fillRect(random.bounded(spec.size.width()), random.bounded(spec.size.height()), 1 + random.bounded(3),
                       1 + random.bounded(3), c);
        }
        break;
    }
    case Backdrop::Noise: {
        QRandomGenerator random(spec.seed);
        p.fillRect(all, QColor(60, 70, 50));
        // A game scene: mid-tone shapes of every hue and a fine speckle of any colour.
        for (int i = 0; i < 180; ++i) {
            const int top = 170;
            const QColor c(random.bounded(top), random.bounded(top), random.bounded(top));
            const int w = 20 + random.bounded(spec.size.width() / 6);
            const int h = 10 + random.bounded(spec.size.height() / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(random.bounded(spec.size.width()) - w / 2, random.bounded(spec.size.height()) - h / 2, w, h);
        }
        for (int i = 0; i < spec.size.width() * spec.size.height() / 400; ++i) {
            const QColor c(random.bounded(256), random.bounded(256), random.bounded(256));
            p.fillRect(random.bounded(spec.size.width()), random.bounded(spec.size.height()), 2, 2, c);
        }
        break;
    }
    }
}

inline RenderedSubtitle renderSubtitle(const SubtitleSpec& spec)
{
    RenderedSubtitle out;
    out.image = QImage(spec.size, QImage::Format_RGB32);
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackdrop(p, spec);
    if (spec.groundBlur > 0) {
        p.end();
        boxBlur(out.image, spec.groundBlur);
        p.begin(&out.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
    }

    QFont font(spec.family);
    font.setPixelSize(spec.pixelSize);
    font.setBold(spec.bold);
    const QFontMetrics metrics(font);
    const double W = spec.size.width();
    const double H = spec.size.height();
    const double step = spec.pixelSize * spec.lineSpacing;
    const double blockTop = spec.centreY * H - step * spec.lines.size() / 2;

    for (qsizetype i = 0; i < spec.lines.size(); ++i) {
        const QString& line = spec.lines.at(i);
        const double advance = metrics.horizontalAdvance(line);
        const double x = spec.align == LineAlign::Centre ? (W - advance) / 2 : spec.leftMargin * W;
        const double baseline = blockTop + step * i + (step + metrics.ascent() - metrics.descent()) / 2;

        qsizetype nameEnd = 0;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (spec.nameColour && colon > 0 && colon <= 32) nameEnd = colon + 1;

        auto drawPart = [&](const QString& part, double px, const QColor& colour) {
            QPainterPath path;
            path.addText(QPointF(px, baseline), font, part);
            if (spec.shadow) {
                // Layers of a faint shadow around the offset: a blur of a few pixels.
                const double offset = std::max(1.5, spec.pixelSize / 14.0);
                const double spread = std::max(1.0, spec.pixelSize / 20.0);
                QColor layer = *spec.shadow;
                layer.setAlpha(70);
                p.setPen(Qt::NoPen);
                p.setBrush(layer);
                for (double dy = -spread; dy <= spread + 0.01; dy += spread)
                    for (double dx = -spread; dx <= spread + 0.01; dx += spread)
                        p.drawPath(path.translated(offset + dx, offset + dy));
            }
            if (spec.outline) {
                const double width = spec.outlineWidth > 0 ? spec.outlineWidth : std::max(2.0, spec.pixelSize / 12.0);
                p.setPen(QPen(*spec.outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPath(path);
            return path.boundingRect();
        };
        const QRectF nameInk = nameEnd > 0 ? drawPart(line.left(nameEnd), x, *spec.nameColour) : QRectF();
        const double restX = x + metrics.horizontalAdvance(line.left(nameEnd));
        const QRectF restInk = drawPart(line.mid(nameEnd), restX, spec.textColour);
        const QRectF ink = nameInk.isNull() ? restInk : nameInk.united(restInk);

        auto normalised = [&](const QRectF& r) {
            return TextBox{r.left() / W, 1 - r.bottom() / H, r.right() / W, 1 - r.top() / H};
        };
        out.lineBoxes.append(normalised(ink));
        out.nameBoxes.append(nameInk.isNull() ? std::nullopt : std::optional<TextBox>(normalised(nameInk)));
    }
    p.end();
    boxBlur(out.image, spec.textBlur);
    return out;
}

}  // namespace tolveramin::testing
