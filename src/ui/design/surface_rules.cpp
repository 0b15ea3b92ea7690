/*
 * Small pure functions that choose the look's numbers from a surface's or button's state.
 */
#include "ui/design/surface_rules.h"

#include <algorithm>

namespace tolveramin {

double SurfaceRules::glassRadius(double requested) { return std::min(requested, kMaxGlassRadius); }

double SurfaceRules::glassShineStrength(double requested) { return requested >= 12 ? 0.7 : 0.5; }

bool SurfaceRules::cardFills(std::optional<bool> fill, bool containerFill)
{
    // An explicit false also overrides the container; only an unset fill defers to it.
    return fill.value_or(containerFill);
}

double SurfaceRules::buttonScale(bool enabled, bool hovered, bool pressed, bool reduceMotion)
{
    if (reduceMotion || !enabled) return 1.0;
    // Tested before hover, so a button that is both shrinks.
    if (pressed) return 0.965;
    return hovered ? 1.015 : 1.0;
}

double SurfaceRules::buttonBrightness(bool enabled, bool hovered, bool pressed)
{
    return enabled && hovered && !pressed ? 0.06 : 0.0;
}

}  // namespace tolveramin
