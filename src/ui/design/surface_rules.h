#pragma once

#include <optional>

namespace tolveramin {

// The numbers of the shared look of panels, cards and buttons.
namespace SurfaceRules {

// Glass surfaces round their corners by the requested radius, but never more than this.
inline constexpr double kMaxGlassRadius = 20;
inline constexpr double kCardPadding = 16;
inline constexpr double kCardRadius = 20;
inline constexpr double kGlassShinePeriod = 16;   // seconds per turn of a surface's glint
inline constexpr double kStageShineStrength = 0.8;
inline constexpr double kStageShinePeriod = 20;
inline constexpr double kShineLineWidth = 1.2;

[[nodiscard]] double glassRadius(double requested);
// Larger surfaces (requested radius of 12 or more, before the cap) get a brighter glint.
[[nodiscard]] double glassShineStrength(double requested);

// A card fills the height it is offered when told so, else when its container says so.
[[nodiscard]] bool cardFills(std::optional<bool> fill, bool containerFill);

// A button brightens on hover and, unless the user asked for reduced motion, grows slightly on
// hover and shrinks while pressed. A disabled button does neither.
[[nodiscard]] double buttonScale(bool enabled, bool hovered, bool pressed, bool reduceMotion);
[[nodiscard]] double buttonBrightness(bool enabled, bool hovered, bool pressed);

}  // namespace SurfaceRules
}  // namespace tolveramin
