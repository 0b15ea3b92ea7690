// Character records and their stored JSON form.
#include "speakers/game_character.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using Json = nlohmann::ordered_json;

// Holds just the four required keys, in the order the program writes them and with no spaces. One
// test compares the written record with this text character by character, so a change of key order
// or spacing here breaks it. Another test uses it as the good record beside a bad one.
const char* const kMinimal = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Лестер","femaleVotes":0,"maleVotes":2})";

// Every field present, written as the program writes it.
const char* const kFullFile =
    R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Люсия","confirmedGender":"female",)"
    R"("femaleVotes":3,"maleVotes":1,"voiceIDs":{"gemini":"Kore","local.ru":"custom_abcd1234"},)"
    R"("temperament":"rough","manner":"говорит резко «как есть»","age":"young","volume":1.25,"speed":0.9,)"
    R"("lineCount":12,"lastHeard":799577012.345678,"pinnedVoices":["gemini"],"autoVoiceTried":true,)"
    R"("fixedVoices":[],"libraryMatched":false,"aliases":["Lucia","Лусия"]},)"
    R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","name":"Охранник","femaleVotes":0,"maleVotes":0}])";

// Decoding and encoding again must give the same bytes. That covers key order, number forms such
// as 0.9, unescaped Cyrillic and empty lists. The second record has only the required keys, so it
// also shows that absent fields are not written out.
TEST(GameCharacter, CharacterFileRoundTripsByteForByte)
{
    const auto list = decodeCharacterFile(kFullFile);
    // ASSERT rather than EXPECT, because the lines below dereference the result; on failure the
    // reason from the decoder is printed.
    ASSERT_TRUE(list.ok()) << list.failure().logText.toStdString();
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(encodeCharacterFile(*list), QByteArray(kFullFile));

    // A reference into the decoded list, so the list has to stay alive while it is used.
    const GameCharacter& lucia = list->at(0);
    EXPECT_EQ(lucia.confirmedGender, Gender::Female);
    EXPECT_EQ(lucia.voice("local.ru"), QString("custom_abcd1234"));
    EXPECT_EQ(lucia.manner, QString("говорит резко «как есть»"));
    // An exact comparison of doubles: the fraction of the stored time must survive reading without
    // any rounding.
    EXPECT_EQ(lucia.lastHeard, 799577012.345678);
    // The empty list in the file must read as a present, empty value. The second record lacks the
    // key and has to be written back without it, so the two states must stay distinct.
    EXPECT_EQ(lucia.fixedVoices, QStringList{});
    // "gemini" is listed in pinnedVoices, while "local.ru" has a voice ID but no pin. Having a
    // voice is therefore not enough to count as locked.
    EXPECT_TRUE(lucia.isLocked("gemini"));
    EXPECT_FALSE(lucia.isLocked("local.ru"));
}

TEST(GameCharacter, MinimalRecordReadsWithEveryOptionalAbsentAndWritesTheSameFourKeys)
{
    const auto record = GameCharacter::fromJson(Json::parse(kMinimal));
    ASSERT_TRUE(record.ok());
    // Only the id, name and male votes are set below. The comparison thus also demands that a
    // fresh record has zero female votes and every optional field absent, just as reading the
    // short form leaves them.
    GameCharacter expected;
    expected.id = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    expected.name = "Лестер";
    expected.maleVotes = 2;
    EXPECT_EQ(*record, expected);
    // dump() without arguments writes compact JSON and leaves non-ASCII text unescaped, so the
    // result can be compared directly with the literal.
    EXPECT_EQ(record->toJson().dump(), kMinimal);
}

// The keys come in a different order from the written form, which must not matter for reading.
// Null is accepted here for optional fields only; the table of refused records has a null name,
// which is an error.
TEST(GameCharacter, NullOptionalsReadAsAbsentAndLowerCaseIdsAreWrittenUpperCase)
{
    const auto record = GameCharacter::fromJson(Json::parse(
        R"({"maleVotes":0,"femaleVotes":1,"name":"A","id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
        R"("age":null,"voiceIDs":null,"temperament":"neutral","confirmedGender":"unknown"})"));
    ASSERT_TRUE(record.ok());
    EXPECT_FALSE(record->age.has_value());
    EXPECT_FALSE(record->voiceIDs.has_value());
    // "neutral" and "unknown" are real stored values, so they must read as present and not
    // collapse into an absent field.
    EXPECT_EQ(record->temperament, Temperament::Neutral);
    EXPECT_EQ(record->confirmedGender, Gender::Unknown);
    EXPECT_EQ(record->toJson()["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
    // "unknown" confirmed counts as not confirmed: the one female vote decides.
    EXPECT_EQ(record->resolvedGender(), Gender::Female);
}

// Each case breaks one thing in an otherwise good record; every one makes it unreadable.
TEST(GameCharacter, RefusesRecordsWithAMissingOrWrongValue)
{
    const struct {
        // Printed when a check fails, since the JSON texts differ in only one place and are hard
        // to tell apart.
        const char* why;
        const char* json;
    } cases[] = {
        {"no id", R"({"name":"A","femaleVotes":0,"maleVotes":0})"},
        {"no name", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","femaleVotes":0,"maleVotes":0})"},
        {"no votes", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0})"},
        {"null required", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":null,"femaleVotes":0,"maleVotes":0})"},
        {"id in braces", R"({"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","name":"A","femaleVotes":0,"maleVotes":0})"},
        {"id not hex", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950Z","name":"A","femaleVotes":0,"maleVotes":0})"},
        {"id short", R"({"id":"0F8FAD5B-D9CB-469F-A165-7086772895","name":"A","femaleVotes":0,"maleVotes":0})"},
        {"id a number", R"({"id":7,"name":"A","femaleVotes":0,"maleVotes":0})"},
        {"votes fractional", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":1.5,"maleVotes":0})"},
        {"votes as text", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":"1","maleVotes":0})"},
        {"age not a case", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"age":"teen"})"},
        {"gender upper case", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"confirmedGender":"Male"})"},
        {"temperament number", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"temperament":1})"},
        {"voice map array", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"voiceIDs":["x"]})"},
        {"voice id number", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"voiceIDs":{"gemini":3}})"},
        {"volume text", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"volume":"1"})"},
        {"line count fractional", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"lineCount":2.5})"},
        {"date text", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"lastHeard":"2024-01-01"})"},
        {"alias number", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"aliases":["B",1]})"},
        {"flag as number", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","femaleVotes":0,"maleVotes":0,"libraryMatched":1})"},
        {"not an object", R"(["0F8FAD5B-D9CB-469F-A165-70867728950E"])"},
    };
    for (const auto& c : cases) {
        // Every text in the table is well-formed JSON, so the parse succeeds and the refusal has
        // to come from fromJson itself.
        const auto record = GameCharacter::fromJson(Json::parse(c.json));
        EXPECT_FALSE(record.ok()) << c.why;
        // The check above does not stop the loop, so this guard keeps failure() from being asked
        // of a record that was read after all.
        if (!record.ok()) {
            EXPECT_EQ(record.failure().kind, FailureKind::InvalidInput) << c.why;
        }
    }
}

TEST(GameCharacter, OneUnreadableRecordMakesTheWholeFileUnreadable)
{
    // A good record comes first and the bad id second, so a decoder that kept the records read so
    // far would be caught.
    const QByteArray file = QByteArray("[") + kMinimal + R"(,{"id":"x","name":"B","femaleVotes":0,"maleVotes":0}])";
    EXPECT_FALSE(decodeCharacterFile(file).ok());
    // Valid JSON, but the top level must be an array; the next text is an array cut short.
    EXPECT_FALSE(decodeCharacterFile("{}").ok());
    EXPECT_FALSE(decodeCharacterFile("[").ok());
    // An empty array is a valid file with no characters, which callers must be able to tell from
    // an unreadable one.
    const auto empty = decodeCharacterFile("[]");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

// A confirmed male or female wins over any votes, even 5 to 0 against it. Otherwise the larger
// count decides and a tie gives Unknown, as with 2 to 2.
TEST(GameCharacter, GenderFromConfirmationOrVotes)
{
    const struct {
        std::optional<Gender> confirmed;
        qint64 female, male;
        Gender expected;
    } cases[] = {
        {std::nullopt, 0, 0, Gender::Unknown},      {std::nullopt, 2, 2, Gender::Unknown},
        {std::nullopt, 2, 3, Gender::Male},         {std::nullopt, 3, 2, Gender::Female},
        {Gender::Male, 5, 0, Gender::Male},         {Gender::Female, 0, 5, Gender::Female},
        {Gender::Unknown, 1, 1, Gender::Unknown},   {Gender::Unknown, 0, 1, Gender::Male},
    };
    for (const auto& c : cases) {
        GameCharacter character;
        character.confirmedGender = c.confirmed;
        character.femaleVotes = c.female;
        character.maleVotes = c.male;
        EXPECT_EQ(character.resolvedGender(), c.expected) << c.female << ":" << c.male;
    }
}

TEST(GameCharacter, EqualityComparesEveryFieldAndAbsentOnlyEqualsAbsent)
{
    const auto a = GameCharacter::fromJson(Json::parse(kMinimal));
    ASSERT_TRUE(a.ok());
    GameCharacter b = *a;
    EXPECT_EQ(*a, b);
    // The stored record has no volume, so setting even 1.0 must make the two differ.
    b.volume = 1.0;
    EXPECT_NE(*a, b);
    // Starting again from the original means each check differs from it in exactly one field.
    b = *a;
    b.aliases = QStringList{};
    EXPECT_NE(*a, b);
    b = *a;
    // An empty map is not the same as no map, just as with the empty alias list above.
    b.voiceIDs = QMap<QString, QString>{};
    EXPECT_NE(*a, b);
}

}  // namespace
}  // namespace tolveramin
