/*
 * Produces the artwork for a preset by placing nine mesh points, rendering the gradient between
 * them and blurring it. Results are kept in a process-wide map keyed by the inputs, from which
 * nothing is removed, so memory grows with the number of distinct combinations.
 */
#include "ui/design/gradient_art.h"

#include "ui/design/gaussian_blur.h"
#include "ui/design/mesh_gradient.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace tolveramin {
namespace {

QHash<QString, QImage>& cache()
{
    static QHash<QString, QImage> images;
    return images;
}
int g_renders = 0;

}  // namespace

// At t = 0 and a = 0.12 the edge reach is 0.072, so the top midpoint lies at x = 0.572 and the
// centre at (0.5, 0.62).
std::array<QPointF, 9> GradientArt::points(float t, float a)
{
    const float edge = 0.6f * a;
    return {
        QPointF(0, 0),
        QPointF(0.5f + edge * std::cos(1.2f * t), 0),
        QPointF(1, 0),
        QPointF(0, 0.5f + edge * std::sin(1.1f * t)),
        QPointF(0.5f + a * std::sin(0.9f * t), 0.5f + a * std::cos(0.7f * t)),
        QPointF(1, 0.5f + edge * std::cos(0.8f * t)),
        QPointF(0, 1),
        QPointF(0.5f + edge * std::sin(0.6f * t), 1),
        QPointF(1, 1),
    };
}

QString GradientArt::cacheKey(const GradientStyle& style, float amplitude, double blur)
{
    QStringList colors;
    // Padding gives colours a fixed width: 0xff becomes 0000ff.
    for (std::uint32_t c : style.colors) colors << QString::number(c, 16).rightJustified(6, u'0');
    // 'g' with 9 digits writes every float exactly, so different inputs give different keys.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(QString::number(double(style.phase), 'g', 9), colors.join(u','),
             QString::number(double(amplitude), 'g', 9), QString::number(blur, 'g', 17));
}

QImage GradientArt::image(const GradientStyle& style, float amplitude, double blur)
{
    const QString key = cacheKey(style, amplitude, blur);
    if (auto found = cache().constFind(key); found != cache().constEnd()) return *found;
    // Counted before rendering, so failed attempts are included.
    ++g_renders;
    const int pixels = kSidePoints * kRenderScale;
    QImage art = MeshGradient::render(points(style.phase, amplitude), style.colors,
                                      QSize(pixels, pixels));
    // The blur radius is 0.8 × blur points, in pixels at the render scale.
    art = GaussianBlur::apply(art, blur * 0.8 * kRenderScale);
    if (art.isNull()) return {};
    // Makes the 144 pixels count as 72 points wherever the image's own size is used.
    art.setDevicePixelRatio(kRenderScale);
    cache().insert(key, art);
    return art;
}

int GradientArt::renderCount() { return g_renders; }
int GradientArt::cacheSize() { return int(cache().size()); }

}  // namespace tolveramin
