#pragma once

#include "core/gender.h"
#include "ui/design/gradient_style.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolveramin {

// The colours that tell speakers apart everywhere in the program: the backdrop's tint for a
// named speaker, character cards and their gradient avatars, and the colour of each gender.
// Pure functions; the tables are constants. Any thread.
namespace CharacterPalette {

// A stable 0xRRGGBB colour for a speaker. Without a name: the gender's own colour, none for
// an unknown gender. With a name (an empty one counts): a fixed colour for a few known
// characters (compared lower-cased), otherwise a colour of the gender's list picked by a hash
// of the name exactly as written.
[[nodiscard]] std::optional<std::uint32_t> tint(const std::optional<QString>& name, Gender gender);

// The colour preset of a name's avatar, by a second hash of the name as written.
[[nodiscard]] const GradientStyle& avatarStyle(const QString& name);

// The two hashes over the name's Unicode scalars (unsigned 32-bit, wrapping).
[[nodiscard]] std::uint32_t tintHash(const QString& name);
[[nodiscard]] std::uint32_t avatarHash(const QString& name);

// The display colour of a gender: pink, blue, or white at 80 % for unknown.
[[nodiscard]] QColor genderTint(Gender gender);

}  // namespace CharacterPalette
}  // namespace tolveramin
