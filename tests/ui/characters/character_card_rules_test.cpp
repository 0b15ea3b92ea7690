// What a character's card and its tuning popover derive from the record: the line under the
// name, the tuning summary, the order and marks of the voice menu, the random pick's
// candidates, the per-language rows and the slider texts.
#include "ui/characters/character_card_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

namespace Rules = CharacterCardRules;

// Hands the text back unchanged, so the expected strings are the untranslated Russian ones.
const Rules::Translate kSame = [](const QString& text) { return text; };

// Votes and the confirmed gender are set independently, so a row can make them disagree, such as
// nine female votes under a confirmed male.
GameCharacter hero(qint64 female, qint64 male, std::optional<Gender> confirmed = std::nullopt)
{
    GameCharacter c;
    c.id = QUuid::createUuid();
    c.name = u"Марго"_s;
    c.femaleVotes = female;
    c.maleVotes = male;
    c.confirmedGender = confirmed;
    return c;
}

// The name is built from the id, "name-f1" for "f1", so a check can tell which of the two a text
// shows.
RemoteVoice voice(const char* id, Gender gender)
{
    return RemoteVoice{QString::fromUtf8(id), u"name-"_s + QString::fromUtf8(id), gender, {}, {}, {}, {}};
}

// Reduces voices to their ids in the given order, so one comparison covers both choice and order.
QStringList ids(const QList<RemoteVoice>& voices)
{
    QStringList out;
    for (const RemoteVoice& v : voices) out << v.id;
    return out;
}

// A confirmed gender reads as fixed, even when it is Unknown. Otherwise the side with more votes
// is named as automatic, and a tie, 5 to 5 or 0 to 0, reads as unclear.
TEST(CharacterCardRules, TheLineUnderTheNameTellsHowSureTheGenderIs)
{
    const struct {
        qint64 female, male;
        std::optional<Gender> confirmed;
        // No count and a count of 0 both leave the last part out.
        std::optional<qint64> lines;
        const char* expected;
    } rows[] = {
        {5, 5, {}, 12, "пол не ясен · 12 реплик"},
        {0, 0, {}, {}, "пол не ясен"},
        {3, 1, {}, 1, "авто · женский · 1 реплик"},  // one word for every count
        {1, 4, {}, 0, "авто · мужской"},             // a count of 0 is left out
        {9, 0, Gender::Male, 7, "закреплён · 7 реплик"},
        {0, 0, Gender::Unknown, {}, "закреплён"},
    };
    for (const auto& r : rows) {
        GameCharacter c = hero(r.female, r.male, r.confirmed);
        c.lineCount = r.lines;
        EXPECT_EQ(Rules::subtitle(c, kSame), QString::fromUtf8(r.expected)) << r.expected;
    }
}

// A set age, volume or speed, or a temperament other than Neutral, makes a character tuned. The
// summary is absent when nothing is tuned, but an empty string when just volume or speed is, so
// callers have to tell the two apart.
TEST(CharacterCardRules, TheTuningSummaryNamesAgeAndTemperamentAndOnlyTheFactorsLeaveItEmpty)
{
    const struct {
        std::optional<HeroAge> age;
        std::optional<Temperament> temperament;
        std::optional<double> volume, speed;
        bool tuned;
        std::optional<const char*> summary;
    } rows[] = {
        {{}, {}, {}, {}, false, std::nullopt},
        {{}, Temperament::Neutral, {}, {}, false, std::nullopt},
        {HeroAge::Young, Temperament::Nervous, {}, {}, true, "Молодой · нервный"},
        {{}, Temperament::Cold, {}, {}, true, "Холодный"},
        {HeroAge::Old, {}, 0.8, {}, true, "Пожилой"},
        {{}, {}, 0.85, {}, true, ""},
        {{}, Temperament::Neutral, {}, 1.2, true, ""},
    };
    for (const auto& r : rows) {
        GameCharacter c = hero(0, 0);
        c.age = r.age;
        c.temperament = r.temperament;
        c.volume = r.volume;
        c.speed = r.speed;
        c.manner = u"хрипло"_s;  // the manner never counts
        EXPECT_EQ(Rules::tuned(c), r.tuned);
        const auto summary = Rules::tuningSummary(c, kSame);
        // Stops here when just one side has a summary; the texts are then compared if both have
        // one.
        ASSERT_EQ(summary.has_value(), r.summary.has_value());
        if (summary) {
            EXPECT_EQ(*summary, QString::fromUtf8(*r.summary));
        }
    }
}

// With an open gender the female voices move to the front and the others keep their list order, so
// n1 stays between m1 and m2. With a known gender the other gender's voices drop out, except the
// current one, which goes last.
TEST(CharacterCardRules, TheVoiceMenuListsTheGendersVoicesAndKeepsAHandPickedOtherOneLast)
{
    const QList<RemoteVoice> voices{voice("m1", Gender::Male), voice("f1", Gender::Female), voice("n1", Gender::Unknown),
                                    voice("m2", Gender::Male), voice("f2", Gender::Female)};
    const struct {
        qint64 female, male;
        std::optional<Gender> confirmed;
        // The id of the voice in use. One that is not in the list, like "gone", adds nothing to
        // the menu.
        std::optional<const char*> current;
        QStringList order;
    } rows[] = {
        // An open gender: every voice, female ones first.
        {5, 5, {}, {}, {"f1", "f2", "m1", "n1", "m2"}},
        {0, 0, Gender::Unknown, "m1", {"f1", "f2", "m1", "n1", "m2"}},
        // A known gender: its voices and the ones of no gender, then a current other one.
        {0, 0, Gender::Male, "f2", {"m1", "n1", "m2", "f2"}},
        {0, 0, Gender::Male, "m2", {"m1", "n1", "m2"}},
        {4, 1, {}, {}, {"f1", "n1", "f2"}},
        {4, 1, {}, "gone", {"f1", "n1", "f2"}},
    };
    for (const auto& r : rows) {
        const GameCharacter c = hero(r.female, r.male, r.confirmed);
        const std::optional<QString> current = r.current ? std::optional(QString::fromUtf8(*r.current)) : std::nullopt;
        EXPECT_EQ(ids(Rules::menuVoices(voices, c, current)), r.order) << r.order.join(u',').toStdString();
    }
    // Nothing matches a male character: the whole list, female first.
    EXPECT_EQ(ids(Rules::menuVoices({voice("f1", Gender::Female), voice("f2", Gender::Female)}, hero(0, 0, Gender::Male), {})),
              (QStringList{u"f1"_s, u"f2"_s}));
}

// A title gets a sign when the voice has a gender and it is not the character's known one; a voice
// of no gender stays plain.
TEST(CharacterCardRules, AVoiceOfTheOtherGenderIsMarkedAndTheLabelNamesTheCurrentVoice)
{
    const RemoteVoice female = voice("f1", Gender::Female), male = voice("m1", Gender::Male), none = voice("n1", Gender::Unknown);
    EXPECT_EQ(Rules::menuTitle(female, hero(0, 0, Gender::Male)), u"name-f1 ♀"_s);
    EXPECT_EQ(Rules::menuTitle(male, hero(0, 0, Gender::Male)), u"name-m1"_s);
    EXPECT_EQ(Rules::menuTitle(none, hero(0, 0, Gender::Male)), u"name-n1"_s);
    // With equal votes and nothing confirmed every gendered voice gets its sign.
    EXPECT_EQ(Rules::menuTitle(male, hero(2, 2)), u"name-m1 ♂"_s);
    EXPECT_EQ(Rules::menuTitle(female, hero(2, 2)), u"name-f1 ♀"_s);
    // One vote more is enough: at 3 to 2 the character counts as female and her voices lose the
    // sign.
    EXPECT_EQ(Rules::menuTitle(female, hero(3, 2)), u"name-f1"_s);

    const QList<RemoteVoice> voices{female, male};
    // The first argument decides before the id does: false gives the shared voice's text even
    // though f1 is in the list. With true, an id that is missing or not in the list reads as
    // automatic.
    EXPECT_EQ(Rules::menuLabel(false, voices, u"f1"_s, kSame), u"общий голос"_s);
    EXPECT_EQ(Rules::menuLabel(true, voices, u"f1"_s, kSame), u"name-f1"_s);
    EXPECT_EQ(Rules::menuLabel(true, voices, u"gone"_s, kSame), u"авто"_s);
    EXPECT_EQ(Rules::menuLabel(true, voices, std::nullopt, kSame), u"авто"_s);
}

// Kinds of voices are told by their ids: "custom_" at the front never fits, "_child" at the end
// fits only the age Child, and "_old" only the age Old.
TEST(CharacterCardRules, TheRandomVoiceSkipsTheCurrentOwnChildAndOldVoicesAndOtherGenders)
{
    const QList<RemoteVoice> voices{voice("m1", Gender::Male),       voice("m2", Gender::Male),
                                    voice("custom_a1", Gender::Male), voice("boy_child", Gender::Male),
                                    voice("grandpa_old", Gender::Male), voice("f1", Gender::Female),
                                    voice("n1", Gender::Unknown)};
    GameCharacter adult = hero(0, 0, Gender::Male);
    // No age is set, so the child and old voices drop out, and m1 is the current one. Unlike the
    // menu, the pick for a known gender also leaves out n1, which has no gender.
    EXPECT_EQ(Rules::randomCandidates(voices, adult, u"m1"_s), QStringList{u"m2"_s});
    adult.age = HeroAge::Child;
    EXPECT_EQ(Rules::randomCandidates(voices, adult, u"m1"_s), (QStringList{u"m2"_s, u"boy_child"_s}));
    adult.age = HeroAge::Old;
    // Without a current voice m1 is a candidate again, and the age Old swaps boy_child for
    // grandpa_old.
    EXPECT_EQ(Rules::randomCandidates(voices, adult, std::nullopt), (QStringList{u"m1"_s, u"m2"_s, u"grandpa_old"_s}));
    // An open gender draws from every voice that passes the other rules, none of gender included.
    EXPECT_EQ(Rules::randomCandidates(voices, hero(1, 1), u"m2"_s), (QStringList{u"m1"_s, u"f1"_s, u"n1"_s}));
    // Only the current voice and voices that never fit: no candidate.
    EXPECT_TRUE(Rules::randomCandidates({voice("m1", Gender::Male), voice("custom_x", Gender::Male), voice("kid_child", Gender::Male)},
                                        hero(0, 0, Gender::Male), u"m1"_s)
                    .isEmpty());
}

// Rows exist only for the local provider with the flag set. There are two slots, Russian and
// Ukrainian; a row holds its slot, the language it is labelled with, whether it is current, and a
// key such as "local.ru".
TEST(CharacterCardRules, TheLocalEngineHasARowPerLanguageTheDubbingOneCurrent)
{
    using Row = Rules::LanguageRow;
    EXPECT_TRUE(Rules::languageRows(VoiceProvider::OpenAI, true, DubLanguage::Russian).isEmpty());
    EXPECT_TRUE(Rules::languageRows(VoiceProvider::Local, false, DubLanguage::Russian).isEmpty());
    EXPECT_EQ(Rules::languageRows(VoiceProvider::Local, true, DubLanguage::Ukrainian),
              (QList<Row>{{DubLanguage::Russian, DubLanguage::Russian, false, u"local.ru"_s},
                          {DubLanguage::Ukrainian, DubLanguage::Ukrainian, true, u"local.uk"_s}}));
    // Spanish dubbing uses the Russian slot, labelled with its own code.
    EXPECT_EQ(Rules::languageRows(VoiceProvider::Local, true, DubLanguage::Spanish),
              (QList<Row>{{DubLanguage::Russian, DubLanguage::Spanish, true, u"local.ru"_s},
                          {DubLanguage::Ukrainian, DubLanguage::Ukrainian, false, u"local.uk"_s}}));
    // otherSet gives the slot the dubbing does not use: Russian for Ukrainian dubbing, and
    // Ukrainian for Portuguese, which like Spanish is not a slot of its own.
    EXPECT_EQ(Rules::languageCode(Rules::otherSet(DubLanguage::Ukrainian)), u"RU"_s);
    EXPECT_EQ(Rules::languageCode(Rules::otherSet(DubLanguage::Portuguese)), u"UA"_s);
}

// Both texts come from the same factor: 0.85 reads as 85% for volume and ×0.85 for speed. The row
// with 0.555 shows the rounding, up to 56% and ×0.56.
TEST(CharacterCardRules, TheSlidersShowWholePercentsAndTwoDecimals)
{
    const struct {
        double value;
        const char* volume;
        const char* speed;
    } rows[] = {{0.5, "50%", "×0.50"}, {0.85, "85%", "×0.85"}, {1.0, "100%", "×1.00"}, {1.25, "125%", "×1.25"},
                {0.555, "56%", "×0.56"}};
    for (const auto& r : rows) {
        EXPECT_EQ(Rules::volumeText(r.value), QString::fromUtf8(r.volume));
        EXPECT_EQ(Rules::speedText(r.value), QString::fromUtf8(r.speed));
    }
    GameCharacter c = hero(0, 0);
    // hero leaves the aliases untouched; that and an empty list both give an empty line, with no
    // heading left standing alone.
    EXPECT_EQ(Rules::aliasesLine(c, kSame), QString());
    c.aliases = QStringList{};
    EXPECT_EQ(Rules::aliasesLine(c, kSame), QString());
    c.aliases = QStringList{u"Мариа"_s, u"Мари"_s};
    EXPECT_EQ(Rules::aliasesLine(c, kSame), u"Также пишется: Мариа, Мари"_s);
}

}  // namespace
}  // namespace tolveramin
