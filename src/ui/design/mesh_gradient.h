#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <array>
#include <cstdint>

namespace tolveramin {

// Rasterises a 3×3 mesh gradient in software: nine points in unit coordinates (x right,
// y down, row by row) with a colour each. Positions and colours are both interpolated with
// a smooth (C1, cubic Hermite) tensor-product surface through the nine points, so colours
// blend softly across the inner points instead of showing the creases of a bilinear mesh.
// Colours mix in sRGB component values, as the display shows them. The background is
// transparent where the mesh does not reach. Any thread.
namespace MeshGradient {

[[nodiscard]] QImage render(const std::array<QPointF, 9>& points,
                            const std::array<std::uint32_t, 9>& colors, QSize pixels);

}  // namespace MeshGradient
}  // namespace tolveramin
