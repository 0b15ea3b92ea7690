/*
 * Guesses the kind of place from colours alone. One pass over a fixed grid of samples collects
 * counts and brightness sums, and the shares computed from them become labels, strongest first. An
 * unusable picture gives no result, while a picture without clear signs gives an empty list.
 */
#include "reader/colour_scene_classifier.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {

constexpr int kGrid = 64;  // samples per side

bool skyLike(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    const bool blue = b > r + 25 && b >= g && b > 110;
    const bool overcast = low > 170 && high - low < 25;  // bright, nearly grey
    return blue || overcast;
}

bool greenLike(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return g > r + 15 && g > b + 15 && g > 50;
}

}  // namespace

std::optional<QList<SceneLabel>> ColourSceneClassifier::classify(const QImage& frame)
{
    if (frame.isNull() || frame.width() < 2 || frame.height() < 2) return std::nullopt;
    int sky = 0, green = 0, upper = 0, lower = 0, warm = 0;
    double upperSum = 0, upperSquares = 0;
    for (int gy = 0; gy < kGrid; ++gy) {
        // Takes the middle of each grid cell: at height 640 the rows are 5, 15 and so on to 635,
        // so the index stays inside the picture.
        const int y = (2 * gy + 1) * frame.height() / (2 * kGrid);
        for (int gx = 0; gx < kGrid; ++gx) {
            const int x = (2 * gx + 1) * frame.width() / (2 * kGrid);
            const QRgb p = frame.pixel(x, y);
            // Rows 0 to 20 are the upper part and rows 32 to 63 the lower; those between count for
            // neither. Both counts are therefore above zero in the divisions below.
            if (gy < kGrid / 3) {
                ++upper;
                sky += skyLike(p) ? 1 : 0;
                const double lum = 0.3 * qRed(p) + 0.6 * qGreen(p) + 0.1 * qBlue(p);
                upperSum += lum;
                upperSquares += lum * lum;
                warm += qRed(p) >= qBlue(p) ? 1 : 0;
            }
            if (gy >= kGrid / 2) {
                ++lower;
                green += greenLike(p) ? 1 : 0;
            }
        }
    }
    QList<SceneLabel> labels;
    const double skyShare = double(sky) / upper, greenShare = double(green) / lower;
    if (skyShare > 0.1) labels.push_back({QStringLiteral("sky"), skyShare});
    if (greenShare > 0.1) labels.push_back({QStringLiteral("grass"), greenShare});
    const double mean = upperSum / upper;
    // Rounding can make the variance of an even surface slightly negative, which the square root
    // could not take.
    const double spread = std::sqrt(std::max(0.0, upperSquares / upper - mean * mean));
    if (skyShare < 0.05 && greenShare < 0.1 && mean > 40 && mean < 210 && spread < 30) {
        // An even, lit surface above: a ceiling or a wall, more likely the warmer it is.
        labels.push_back({QStringLiteral("interior_room"), 0.2 + 0.3 * double(warm) / upper});
    }
    std::sort(labels.begin(), labels.end(),
              [](const SceneLabel& a, const SceneLabel& b) { return a.confidence > b.confidence; });
    return labels;
}

}  // namespace tolveramin
