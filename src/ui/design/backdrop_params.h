#pragma once

#include <QSize>
#include <QSizeF>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tolveramin {

// A backdrop tint: red, green, blue and alpha in 0…1; alpha 0 is no tint.
struct BackdropTint {
    float r = 0.5f, g = 0.5f, b = 0.5f, a = 0.0f;
    bool operator==(const BackdropTint&) const = default;

    // No colour gives the neutral grey with alpha 0, a colour 0xRRGGBB itself at alpha 1.
    [[nodiscard]] static BackdropTint fromHex(std::optional<std::uint32_t> hex);
};

// Where a picture is sampled so that it fills the view without distortion: the shader reads
// the texture at offset + p × scale for p running over 0…1 across the view.
struct BackdropPlacement {
    float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    bool operator==(const BackdropPlacement&) const = default;

    // Aspect fill of a texture in a view; no texture (a zero size) gives the identity.
    [[nodiscard]] static BackdropPlacement aspectFill(QSizeF view, QSize texture);
};

// What the backdrop's fragment shader reads, exactly as laid out in its uniform block
// (std140, 96 bytes, placed after Qt's matrix and opacity).
struct BackdropParams {
    float viewWidth = 0, viewHeight = 0;  // points
    float clock = 0;                      // seconds since the process first drew a backdrop
    float tintAlpha = 0;
    float tintR = 0, tintG = 0, tintB = 0, reserved0 = 0;
    float pictureScaleX = 1, pictureScaleY = 1;
    float pictureOffsetX = 0, pictureOffsetY = 0;
    float hasPicture = 0;
    float grain = 0.06f;
    float videoMix = 0;
    float reserved1 = 0;
    float videoScaleX = 1, videoScaleY = 1;
    float videoOffsetX = 0, videoOffsetY = 0;
    float videoSoftness = 0.6f;  // 0.15 for the user's own picture (already softened by blur)
    float reserved2[3] = {0, 0, 0};
};
static_assert(sizeof(BackdropParams) == 96);
static_assert(offsetof(BackdropParams, clock) == 8);
static_assert(offsetof(BackdropParams, tintR) == 16);
static_assert(offsetof(BackdropParams, pictureScaleX) == 32);
static_assert(offsetof(BackdropParams, pictureOffsetX) == 40);
static_assert(offsetof(BackdropParams, hasPicture) == 48);
static_assert(offsetof(BackdropParams, videoMix) == 56);
static_assert(offsetof(BackdropParams, videoScaleX) == 64);
static_assert(offsetof(BackdropParams, videoOffsetX) == 72);
static_assert(offsetof(BackdropParams, videoSoftness) == 80);

// Where the parameter block starts in the shaders' uniform buffer: after mat4 qt_Matrix
// (64 bytes), float qt_Opacity and padding to the next 16-byte boundary.
inline constexpr std::size_t kBackdropParamsOffset = 80;
inline constexpr std::size_t kBackdropUniformBytes = kBackdropParamsOffset + sizeof(BackdropParams);

}  // namespace tolveramin
