/*
 * Blurs a picture by converting it to four floats per pixel, running a horizontal and then a
 * vertical pass with the same weights, and rounding back to bytes. Two one-dimensional passes cost
 * far less than one square kernel and give the same Gaussian. The work stays in premultiplied
 * colour, so transparent pixels add no colour to their neighbours.
 */
#include "ui/design/gaussian_blur.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolveramin {
namespace {

// Needs sigma above 0, which apply() ensures by returning early. The weights reach three sigmas to
// each side: sigma 2 gives a reach of 6 and 13 weights.
std::vector<float> kernel(double sigma)
{
    const int reach = std::max(1, int(std::ceil(sigma * 3.0)));
    std::vector<float> weights(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        weights[i + reach] = float(w);
        sum += w;
    }
    // Scaling the weights to a sum of 1 keeps flat areas at their value despite the cut-off tails.
    for (float& w : weights) w = float(w / sum);
    return weights;
}

// One pass along rows (horizontal) or columns, clamping at the edges.
void pass(const std::vector<float>& in, std::vector<float>& out, int width, int height,
          const std::vector<float>& weights, bool horizontal)
{
    const int reach = int(weights.size() / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -reach; k <= reach; ++k) {
                // Positions beyond the border read the border pixel: x = 0 with k = -2 reads
                // column 0.
                const int sx = horizontal ? std::clamp(x + k, 0, width - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + k, 0, height - 1);
                const float* px = &in[(std::size_t(sy) * width + sx) * 4];
                const float w = weights[k + reach];
                for (int c = 0; c < 4; ++c) acc[c] += px[c] * w;
            }
            float* o = &out[(std::size_t(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) o[c] = acc[c];
        }
    }
}

}  // namespace

QImage GaussianBlur::apply(const QImage& picture, double sigma)
{
    QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null picture converts to a null image and is returned as such.
    if (sigma <= 0 || source.isNull()) return source;
    const int width = source.width();
    const int height = source.height();
    std::vector<float> a(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            float* p = &a[(std::size_t(y) * width + x) * 4];
            p[0] = float(qRed(line[x]));
            p[1] = float(qGreen(line[x]));
            p[2] = float(qBlue(line[x]));
            p[3] = float(qAlpha(line[x]));
        }
    }
    std::vector<float> b(a.size());
    const std::vector<float> weights = kernel(sigma);
    // Input and output must differ, since a pass still reads neighbours it has already computed.
    // The second pass writes back into the first buffer, which then holds the result.
    pass(a, b, width, height, weights, true);
    pass(b, a, width, height, weights, false);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* p = &a[(std::size_t(y) * width + x) * 4];
            const auto byte = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
            const int alpha = byte(p[3]);
            // Premultiplied colour may not exceed its alpha, so the cap absorbs small
            // floating-point differences.
            line[x] = qRgba(std::min(byte(p[0]), alpha), std::min(byte(p[1]), alpha),
                            std::min(byte(p[2]), alpha), alpha);
        }
    }
    return result;
}

}  // namespace tolveramin
