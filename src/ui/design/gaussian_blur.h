#pragma once

class QImage;

namespace tolveramin {

// A separable Gaussian blur whose edges are extended outward (clamped), so an opaque picture
// stays opaque up to its border instead of fading to transparent. `sigma` is in pixels; 0 or
// less leaves the picture as it is. Any thread; works on a copy in 32-bit premultiplied ARGB.
namespace GaussianBlur {

[[nodiscard]] QImage apply(const QImage& picture, double sigma);

}  // namespace GaussianBlur
}  // namespace tolveramin
