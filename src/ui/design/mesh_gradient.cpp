/*
 * Turns nine coloured points into an image in three passes: the points are scaled to pixels, a
 * smooth surface through them is sampled into a fine lattice, and each lattice cell is drawn as
 * two triangles. Position and colour travel together as five numbers, so one interpolation serves
 * both. The triangles write to a float buffer and a coverage map, and only the last pass rounds to
 * bytes.
 */
#include "ui/design/mesh_gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolveramin {
namespace {

// x, y in pixels, then red, green, blue in 0…1.
struct Vertex {
    double v[5];
};

// Cubic Hermite through three values at 0, 1, 2 with Catmull-Rom tangents (one-sided at the
// ends); u runs over 0…2.
double hermite3(const double (&values)[3], double u)
{
    // The middle tangent serves both segments, which is what makes the slope continuous at u = 1.
    const double tangents[3] = {values[1] - values[0], (values[2] - values[0]) / 2,
                                values[2] - values[1]};
    // u = 2 stays in the second segment with t = 1 and yields the last value. For values 0, 1, 1
    // at u = 1.5 the result is 0.5 + 0.0625 + 0.5 = 1.0625, so the curve can overshoot its inputs.
    const int seg = u >= 1 ? 1 : 0;
    const double t = u - seg;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * values[seg] + (t3 - 2 * t2 + t) * tangents[seg]
           + (-2 * t3 + 3 * t2) * values[seg + 1] + (t3 - t2) * tangents[seg + 1];
}

Vertex surface(const double (&grid)[9][5], double s, double t)
{
    Vertex out{};
    for (int c = 0; c < 5; ++c) {
        double rows[3];
        // Each row is reduced to one value at s first, then the three results are blended down the
        // column at t.
        for (int r = 0; r < 3; ++r) {
            const double row[3] = {grid[r * 3][c], grid[r * 3 + 1][c], grid[r * 3 + 2][c]};
            rows[r] = hermite3(row, s);
        }
        out.v[c] = hermite3(rows, t);
    }
    return out;
}

void fillTriangle(std::vector<float>& rgb, std::vector<unsigned char>& covered, int width,
                  int height, const Vertex& a, const Vertex& b, const Vertex& c)
{
    const double minX = std::floor(std::min({a.v[0], b.v[0], c.v[0]}));
    const double maxX = std::ceil(std::max({a.v[0], b.v[0], c.v[0]}));
    const double minY = std::floor(std::min({a.v[1], b.v[1], c.v[1]}));
    const double maxY = std::ceil(std::max({a.v[1], b.v[1], c.v[1]}));
    // Twice the signed area. Dividing the weights by it cancels the sign, so either winding fills.
    const double area = (b.v[0] - a.v[0]) * (c.v[1] - a.v[1]) - (c.v[0] - a.v[0]) * (b.v[1] - a.v[1]);
    if (std::abs(area) < 1e-12) return;
    for (int y = std::max(0, int(minY)); y < std::min(height, int(maxY) + 1); ++y) {
        for (int x = std::max(0, int(minX)); x < std::min(width, int(maxX) + 1); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double w0 = ((b.v[0] - px) * (c.v[1] - py) - (c.v[0] - px) * (b.v[1] - py)) / area;
            const double w1 = ((c.v[0] - px) * (a.v[1] - py) - (a.v[0] - px) * (c.v[1] - py)) / area;
            const double w2 = 1 - w0 - w1;
            constexpr double kEdge = -1e-9;  // pixels on a shared edge belong to both
            if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
            float* out = &rgb[(std::size_t(y) * width + x) * 3];
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = float(w0 * a.v[2 + ch] + w1 * b.v[2 + ch] + w2 * c.v[2 + ch]);
            // Black is a valid colour, so coverage needs its own flag. Where triangles overlap,
            // the later one wins.
            covered[std::size_t(y) * width + x] = 1;
        }
    }
}

}  // namespace

QImage MeshGradient::render(const std::array<QPointF, 9>& points,
                            const std::array<std::uint32_t, 9>& colors, QSize pixels)
{
    const int width = pixels.width();
    const int height = pixels.height();
    if (width <= 0 || height <= 0) return {};
    double grid[9][5];
    for (int i = 0; i < 9; ++i) {
        grid[i][0] = points[i].x() * width;
        grid[i][1] = points[i].y() * height;
        grid[i][2] = ((colors[i] >> 16) & 0xFF) / 255.0;
        grid[i][3] = ((colors[i] >> 8) & 0xFF) / 255.0;
        grid[i][4] = (colors[i] & 0xFF) / 255.0;
    }
    // Fine enough that each cell covers about a pixel of the finished image.
    const int steps = std::max(8, std::max(width, height) / 2);
    // One more node than cells in each direction, so the last cell has its far corners.
    std::vector<Vertex> lattice(std::size_t(steps + 1) * (steps + 1));
    for (int j = 0; j <= steps; ++j)
        for (int i = 0; i <= steps; ++i)
            lattice[std::size_t(j) * (steps + 1) + i] = surface(grid, 2.0 * i / steps, 2.0 * j / steps);

    std::vector<float> rgb(std::size_t(width) * height * 3, 0.0f);
    std::vector<unsigned char> covered(std::size_t(width) * height, 0);
    for (int j = 0; j < steps; ++j) {
        for (int i = 0; i < steps; ++i) {
            const Vertex& p00 = lattice[std::size_t(j) * (steps + 1) + i];
            const Vertex& p10 = lattice[std::size_t(j) * (steps + 1) + i + 1];
            const Vertex& p01 = lattice[std::size_t(j + 1) * (steps + 1) + i];
            const Vertex& p11 = lattice[std::size_t(j + 1) * (steps + 1) + i + 1];
            fillTriangle(rgb, covered, width, height, p00, p10, p11);
            fillTriangle(rgb, covered, width, height, p00, p11, p01);
        }
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(y) * width + x;
            // A new QImage holds undefined pixels, so the uncovered ones are written too.
            if (!covered[at]) { line[x] = 0; continue; }
            // The clamp catches overshoot: 1.0625 rounds to 271 and becomes 255.
            const auto byte = [](float v) { return std::clamp(int(std::lround(v * 255.0f)), 0, 255); };
            line[x] = qRgba(byte(rgb[at * 3]), byte(rgb[at * 3 + 1]), byte(rgb[at * 3 + 2]), 255);
        }
    }
    return image;
}

}  // namespace tolveramin
