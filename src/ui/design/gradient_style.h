#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tolveramin {

// One of the program's twelve colour presets: a 3×3 grid of mesh colours (row by row, top row
// first), the colour of a tile's glow rim and shadow, and the phase that picks the mesh's
// geometry and the artwork's resting pose. Colours are 0xRRGGBB, sRGB, opaque.
struct GradientStyle {
    QString name;
    std::array<std::uint32_t, 9> colors{};
    std::uint32_t glow = 0;
    float phase = 0;

    [[nodiscard]] QColor color(int index) const { return QColor::fromRgb(colors.at(index)); }
    [[nodiscard]] QColor glowColor() const { return QColor::fromRgb(glow); }

    // Every preset, in the fixed order the avatars index into. Built once, lives for the process.
    static const std::vector<GradientStyle>& all();
    // The preset of that name; the first preset for an unknown name.
    static const GradientStyle& named(const QString& name);

    static const GradientStyle& ember();
    static const GradientStyle& lime();
    static const GradientStyle& emerald();
    static const GradientStyle& aqua();
    static const GradientStyle& orchid();
    static const GradientStyle& flare();
    static const GradientStyle& wave();
    static const GradientStyle& neon();
    static const GradientStyle& sunrise();
    static const GradientStyle& dusk();
    static const GradientStyle& azure();
    static const GradientStyle& rose();
};

}  // namespace tolveramin
