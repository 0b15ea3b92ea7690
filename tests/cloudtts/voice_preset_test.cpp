/*
 * Checks the JSON form of a voice preset and the rule for which voices may enter one. A preset is
 * encoded, decoded and compared as a whole, and its text is searched for layout and key order. A
 * table of hand-written JSON then sets out what the decoder accepts. The last tests cover the
 * conversion from an account's voice to a preset voice and the preset that ships with the program.
 */
#include "cloudtts/voice_preset.h"

#include "cloudtts/voice_presets.h"
#include "speech/remote_voice.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(VoicePreset, RoundTripsWithSortedKeysPlainSlashesAndNoAbsentOptionals)
{
    // The four voices differ in which optional fields they carry, from all three to none, and one
    // has Gender::Unknown, which must survive the round trip as well.
    VoicePreset preset;
    preset.female = PresetVoice{u("lib1"), u("AC/DC Голос"), Gender::Female, u("orig/1"), u("owner1"), u("professional")};
    preset.male = PresetVoice{u("pNInz6obpgDQGcFmaJgB"), u("Adam"), Gender::Male, {}, {}, u("premade")};
    preset.heroes.insert(u("Геральт"), PresetVoice{u("h1"), u("Хриплый"), Gender::Unknown, {}, {}, {}});
    preset.heroes.insert(u("Ciri"), PresetVoice{u("h2"), u("Soft"), Gender::Female, u("o2"), u("w2"), {}});

    const QByteArray json = preset.encode();
    const Result<VoicePreset> back = VoicePreset::decode(json);
    ASSERT_TRUE(back.ok()) << json.toStdString();
    EXPECT_EQ(*back, preset);

    const QString text = QString::fromUtf8(json);
    EXPECT_TRUE(text.contains(u("\"AC/DC Голос\""))) << json.toStdString();
    // JSON permits "\/" for a slash; the text must hold the plain form, as in "AC/DC".
    EXPECT_FALSE(text.contains(u("\\/")));
    EXPECT_TRUE(text.contains(u("\n  \"female\": {\n")));  // pretty, not one line
    // Top-level keys and each voice's keys in sorted order.
    const auto before = [&](const char* a, const char* b) { return text.indexOf(u(a)) < text.indexOf(u(b)); };
    EXPECT_TRUE(before("\"female\"", "\"heroes\"") && before("\"heroes\"", "\"male\""));
    // indexOf finds the first occurrence, and the female voice is the first object in the sorted
    // text, so these positions are those of her keys.
    EXPECT_TRUE(before("\"category\": \"professional\"", "\"gender\": \"female\"")
                && before("\"gender\": \"female\"", "\"id\": \"lib1\"")
                && before("\"name\": \"AC/DC Голос\"", "\"originalID\"") && before("\"originalID\"", "\"ownerID\""));
    // The hero without a library origin or category carries none of those keys.
    const qsizetype hero = text.indexOf(u("\"Геральт\""));
    // A voice object has no nested objects, so the first '}' after the hero's name ends it.
    const QString heroObject = text.mid(hero, text.indexOf(QLatin1Char('}'), hero) - hero);
    EXPECT_FALSE(heroObject.contains(u("originalID")) || heroObject.contains(u("ownerID"))
                 || heroObject.contains(u("category")))
        << heroObject.toStdString();
    // One each for the female and the male voice; neither hero has a category.
    EXPECT_EQ(text.count(u("\"category\"")), 2);

    // "heroes" is required by the decoder, so encoding an empty preset has to write that key even
    // with nothing in it.
    const Result<VoicePreset> empty = VoicePreset::decode(VoicePreset{}.encode());
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, VoicePreset{});
}

TEST(VoicePreset, DecodingFailsWholeOnAMissingRequiredKeyOrAWrongType)
{
    // The accepted rows show that an empty "heroes" is enough, that unknown keys are ignored, and
    // that null counts as absent for an optional value. In the others one bad value, such as the
    // number 7 as an id or "robot" as a gender, fails the whole preset instead of dropping a
    // single voice.
    struct Case {
        const char* json;
        bool ok;
    } cases[] = {
        {R"({"heroes":{}})", true},
        {R"({"heroes":{},"future":[1,2],"female":{"id":"a","name":"A","gender":"female","extra":true}})", true},
        {R"({"heroes":{},"male":null,"female":{"id":"a","name":"A","gender":"female","ownerID":null}})", true},
        {R"({})", false},
        {R"({"female":{"id":"a","name":"A","gender":"female"}})", false},
        {R"({"heroes":[]})", false},
        {R"({"heroes":{"X":{"id":"a","gender":"male"}}})", false},
        {R"({"heroes":{"X":"a"}})", false},
        {R"({"heroes":{},"female":{"id":7,"name":"A","gender":"female"}})", false},
        {R"({"heroes":{},"female":{"id":"a","name":"A","gender":"robot"}})", false},
        {R"({"heroes":{},"male":{"id":"a","name":"A","gender":"male","category":5}})", false},
        {R"({"heroes":{},"male":"a"})", false},
        {R"([{"heroes":{}}])", false},
        {R"({"heroes":{})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(VoicePreset::decode(c.json).ok(), c.ok) << c.json;

    // Index 2 is the row with the nulls, so a new row has to go below it.
    const Result<VoicePreset> nulls = VoicePreset::decode(cases[2].json);
    ASSERT_TRUE(nulls.ok());
    EXPECT_FALSE(nulls->male);
    ASSERT_TRUE(nulls->female);
    EXPECT_FALSE(nulls->female->ownerID);
}

TEST(VoicePreset, OnlyBuiltInAndLibraryVoicesCanBeShared)
{
    // A premade voice passes without an origin. A professional one needs the original id and the
    // owner: the third row lacks the owner and is refused. Cloned and generated voices and those
    // without a category are refused, the generated one even though it has an owner.
    struct Case {
        RemoteVoice voice;
        bool shared;
    } cases[] = {
        {RemoteVoice{u("p"), u("Rachel"), Gender::Female, {}, {}, u("premade"), u("calm")}, true},
        {RemoteVoice{u("l"), u("Lib"), Gender::Male, u("orig"), u("owner"), u("professional"), {}}, true},
        {RemoteVoice{u("l"), u("Lib"), Gender::Male, u("orig"), {}, u("professional"), {}}, false},
        {RemoteVoice{u("c"), u("Мой голос"), Gender::Male, {}, {}, u("cloned"), {}}, false},
        {RemoteVoice{u("g"), u("Designed"), Gender::Female, {}, u("owner"), u("generated"), {}}, false},
        {RemoteVoice{u("n"), u("None"), Gender::Female, {}, {}, {}, {}}, false},
    };
    for (const Case& c : cases) {
        const std::optional<PresetVoice> preset = PresetVoice::from(c.voice);
        EXPECT_EQ(preset.has_value(), c.shared) << c.voice.name.toStdString();
        // A refused voice gives an empty optional, so its fields are compared only for the shared
        // rows.
        if (preset) {
            EXPECT_EQ(preset->id, c.voice.id);
            EXPECT_EQ(preset->gender, c.voice.gender);
            EXPECT_EQ(preset->originalID, c.voice.originalID);
            EXPECT_EQ(preset->category, c.voice.category);
        }
    }
}

TEST(VoicePreset, TheShippedPresetIsReadable)
{
    const std::optional<VoicePreset> bundled = VoicePresets::readBundled();
    ASSERT_TRUE(bundled);
    // Both voices are dereferenced below, so a preset lacking either must stop the test here.
    ASSERT_TRUE(bundled->female && bundled->male);
    EXPECT_EQ(bundled->female->gender, Gender::Female);
    EXPECT_EQ(bundled->male->gender, Gender::Male);
    // A path that cannot be read gives an empty optional.
    EXPECT_FALSE(VoicePresets::readBundled(QStringLiteral("/nonexistent/voice-preset.json")));
}

}  // namespace
}  // namespace tolveramin
