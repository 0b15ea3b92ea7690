/*
 * Pins a character's tint and avatar style to exact values. A known name decides the tint whatever
 * the gender, another name is hashed and combined with the gender, and without a name the gender
 * decides alone. The avatar style comes from a second, separate hash of the name.
 */
#include "ui/design/character_palette.h"

#include <gtest/gtest.h>

using namespace tolveramin;

namespace {

// Returns an optional so the table can hold both an empty name and no name at all.
std::optional<QString> name(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(CharacterPalette, TintsByKnownNameHashAndGender)
{
    struct Case { std::optional<QString> name; Gender gender; std::optional<std::uint32_t> tint; };
    const Case cases[] = {
        {std::nullopt, Gender::Female, 0xF7A6D8},
        {std::nullopt, Gender::Male, 0x8EC8FF},
        {std::nullopt, Gender::Unknown, std::nullopt},
        // Known characters in any letter case, for any gender.
        {name("Lucia"), Gender::Male, 0xFFB38A},
        {name("ЛЮСИЯ"), Gender::Unknown, 0xFFB38A},
        {name("Тревор"), Gender::Female, 0xFFB060},
        // Ann hashes to 274522.
        {name("Ann"), Gender::Female, 0xE0A0FF},
        {name("Ann"), Gender::Male, 0x7AE0C8},
        {name("Ann"), Gender::Unknown, 0xE0A0FF},
        // The hash sees letter case.
        {name("ann"), Gender::Female, 0xFFD28A},
        // An empty name is a name: its hash is 7.
        {name(""), Gender::Female, 0xE0A0FF},
        {name(""), Gender::Male, 0x7AE0C8},
        {name(""), Gender::Unknown, 0x7AE0C8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name ? c.name->toStdString() : "<none>") + " " + kGenderText.rawValue(c.gender).toStdString());
        EXPECT_EQ(CharacterPalette::tint(c.name, c.gender), c.tint);
    }
    // Starts at 7 and multiplies by 31 before adding a character: 282, 8852, 274522 for "Ann".
    EXPECT_EQ(CharacterPalette::tintHash("Ann"), 274522u);
    EXPECT_EQ(CharacterPalette::tintHash(""), 7u);
}

TEST(CharacterPalette, AvatarStyleByItsOwnHash)
{
    struct Case { const char* name; std::uint32_t hash; const char* style; };
    // This hash starts at 3 and multiplies by 33: 196, 6566, 216777 for "abc".
    const Case cases[] = {{"abc", 216777, "dusk"}, {"Anna", 6017185, "lime"}, {"", 3, "aqua"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterPalette::avatarHash(c.name), c.hash) << c.name;
        EXPECT_EQ(CharacterPalette::avatarStyle(c.name).name, c.style) << c.name;
    }
    // Beyond the Basic Multilingual Plane a scalar counts once, not as two halves.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(CharacterPalette::avatarHash(emoji), 3u * 33u + 0x1F600u);
}

TEST(CharacterPalette, GenderColours)
{
    // The same colour as the 0xF7A6D8 tint of a nameless female character.
    EXPECT_EQ(CharacterPalette::genderTint(Gender::Female), QColor(247, 166, 216));
    EXPECT_EQ(CharacterPalette::genderTint(Gender::Male), QColor(142, 200, 255));
    const QColor unknown = CharacterPalette::genderTint(Gender::Unknown);
    // rgb() carries alpha in its top byte, so the mask leaves the colour alone.
    EXPECT_EQ(unknown.rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NEAR(unknown.alphaF(), 0.8, 0.01);
}
