/*
 * Picks colours for speakers from fixed tables, so a name keeps its colour between runs with
 * nothing stored. A known character's name wins over everything, then a hash of the name chooses
 * within the gender's list, and without a name the gender alone decides. Avatars use the same hash
 * routine with other constants, so two names sharing a tint need not share an avatar style.
 */
#include "ui/design/character_palette.h"

#include "core/text.h"

#include <QHash>

#include <array>

namespace tolveramin {
namespace {

// The first entry also serves speakers without a name. Reordering or resizing a list changes the
// colours names already have.
constexpr std::array<std::uint32_t, 5> kFemale{0xF7A6D8, 0xFFB38A, 0xE0A0FF, 0xFF9AB0, 0xFFD28A};
constexpr std::array<std::uint32_t, 5> kMale{0x8EC8FF, 0x8AB8FF, 0x7AE0C8, 0xA0A8FF, 0x9AD0F0};

const QHash<QString, std::uint32_t>& known()
{
    // Keys must be lower-case, because the lookup lowers the name first.
    static const QHash<QString, std::uint32_t> table{
        {QStringLiteral("люсия"), 0xFFB38A}, {QStringLiteral("лусия"), 0xFFB38A},
        {QStringLiteral("лючия"), 0xFFB38A}, {QStringLiteral("люсиа"), 0xFFB38A},
        {QStringLiteral("lucia"), 0xFFB38A}, {QStringLiteral("джейсон"), 0x8AB8FF},
        {QStringLiteral("jason"), 0x8AB8FF}, {QStringLiteral("майкл"), 0x7AA8FF},
        {QStringLiteral("франклин"), 0x7AE0A0}, {QStringLiteral("тревор"), 0xFFB060},
    };
    return table;
}

std::uint32_t hashOf(const QString& name, std::uint32_t seed, std::uint32_t factor)
{
    std::uint32_t hash = seed;
    // Going by whole scalars counts a surrogate pair once. With seed 7 and factor 31, "ab" gives
    // 314 and then 9832, which picks entry 2 of a list of five.
    for (char32_t scalar : name.toUcs4()) hash = hash * factor + std::uint32_t(scalar);
    return hash;
}

}  // namespace

std::uint32_t CharacterPalette::tintHash(const QString& name) { return hashOf(name, 7, 31); }
std::uint32_t CharacterPalette::avatarHash(const QString& name) { return hashOf(name, 3, 33); }

std::optional<std::uint32_t> CharacterPalette::tint(const std::optional<QString>& name, Gender gender)
{
    if (!name) {
        switch (gender) {
        case Gender::Female: return kFemale[0];
        case Gender::Male: return kMale[0];
        case Gender::Unknown: return std::nullopt;
        }
        return std::nullopt;
    }
    if (auto found = known().constFind(text::lower(*name)); found != known().constEnd())
        return *found;
    const std::uint32_t hash = tintHash(*name);
    switch (gender) {
    case Gender::Female: return kFemale[hash % kFemale.size()];
    case Gender::Male: return kMale[hash % kMale.size()];
    case Gender::Unknown: {
        // Both lists act as one of ten: index 7 lies past the five female colours and gives
        // kMale[2].
        const std::uint32_t index = hash % (kFemale.size() + kMale.size());
        return index < kFemale.size() ? kFemale[index] : kMale[index - kFemale.size()];
    }
    }
    return std::nullopt;
}

const GradientStyle& CharacterPalette::avatarStyle(const QString& name)
{
    const auto& all = GradientStyle::all();
    return all[avatarHash(name) % all.size()];
}

QColor CharacterPalette::genderTint(Gender gender)
{
    switch (gender) {
    case Gender::Female: return QColor::fromRgb(0xF7A6D8);
    case Gender::Male: return QColor::fromRgb(0x8EC8FF);
    case Gender::Unknown: return QColor::fromRgbF(1, 1, 1, 0.8f);
    }
    return QColor::fromRgbF(1, 1, 1, 0.8f);
}

}  // namespace tolveramin
