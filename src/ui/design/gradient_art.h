#pragma once

#include "ui/design/gradient_style.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <array>

namespace tolveramin {

// The small blurred artwork behind tiles and avatars, rendered from a colour preset once and
// kept for the life of the process. Main thread only (the cache is not guarded).
namespace GradientArt {

// The artwork's side in points, and the scale it is rendered at (144×144 pixels).
inline constexpr int kSidePoints = 72;
inline constexpr int kRenderScale = 2;

// The nine mesh points for phase `t` and amplitude `a`, in unit coordinates (x right, y down,
// row by row). Corners stay put, edge midpoints slide along their edges by at most 0.6·a,
// the centre moves by at most a. Computed in 32-bit floats.
[[nodiscard]] std::array<QPointF, 9> points(float t, float a);

// The cache key: phase, colours, amplitude and blur decide it.
[[nodiscard]] QString cacheKey(const GradientStyle& style, float amplitude, double blur);

// The artwork, from the cache or rendered now; a null image when rendering failed (nothing
// is cached then, so the next call tries again).
[[nodiscard]] QImage image(const GradientStyle& style, float amplitude, double blur);

// How many artworks were rendered (not served from the cache) so far, and how many are held.
[[nodiscard]] int renderCount();
[[nodiscard]] int cacheSize();

}  // namespace GradientArt
}  // namespace tolveramin
