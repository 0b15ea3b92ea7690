// Character voices: the stable hash, setting and locking voices, and the choice of a
// character's own voice.
#include "library_fixture.h"

#include "speakers/character_voices.h"

namespace tolveramin {
namespace {

using test::record;

// The name falls back to the id, so words in an id such as "boy_child" also reach the name.
RemoteVoice voice(const QString& id, Gender gender, const QString& name = {}, const QString& traits = {})
{
    RemoteVoice v;
    v.id = id;
    v.name = name.isEmpty() ? id : name;
    v.gender = gender;
    v.traits = traits;
    return v;
}

// The hash starts at 5381 and computes hash * 33 + code point for each character. The voice choice
// uses it to break ties, so a change in its values would change which voices characters get.
TEST(CharacterVoicesHash, IsDjb2OverCodePoints)
{
    EXPECT_EQ(CharacterVoices::stableHash(""), 5381u);
    // 5381 * 33 + 97 = 177670, then * 33 + 98 = 5863208, then * 33 + 99 = 193485963.
    EXPECT_EQ(CharacterVoices::stableHash("abc"), 193485963u);
    // One code point above U+FFFF counts once, not as two UTF-16 units.
    EXPECT_EQ(CharacterVoices::stableHash(QString::fromUtf8("😀")), 5381u * 33u + 0x1F600u);
    // Long texts wrap modulo 2^64.
    std::uint64_t expected = 5381;
    const QString longText(40, u'ж');
    // 0x0436 is the code point of ж. The value passes 2^64 at the eleventh character, and unsigned
    // arithmetic wraps in a defined way, so both sides must agree.
    for (int i = 0; i < 40; ++i) expected = expected * 33 + 0x0436;
    EXPECT_EQ(CharacterVoices::stableHash(longText), expected);
}

// Names that differ without digits: a name with a digit is a role and would be cleaned up.
QString letterName(const QString& stem, int i)
{
    // Counts in base 32 with the lower place first: 0 gives "аа", 1 gives "ба" and 33 gives "бб".
    // The range а to я has exactly 32 letters, so names stay distinct below 1024.
    return stem + QChar(u'а' + i % 32) + QChar(u'а' + i / 32);
}

class CharacterVoicesTest : public test::LibraryFixture {
protected:
    // Writes the file before building the library, so the characters pass through normal loading
    // and clean-up. Calling it again replaces the file and gives a library that starts from the
    // new list.
    std::unique_ptr<CharacterLibrary> libraryWith(const QList<GameCharacter>& characters)
    {
        writeFile("characters.json", encodeCharacterFile(characters));
        return makeLibrary();
    }
};

// Follows two slots through manual choice, automatic choice and clearing. A manual choice pins the
// slot, an automatic one leaves the locks alone, and a cleared slot loses its voice, its pin and
// its fixed mark.
TEST_F(CharacterVoicesTest, ManualVoicesPinAndClearingUnpinsAndUnfixes)
{
    GameCharacter hero = record("Лестер");
    // local.ru starts out fixed and is then pinned by hand as well, so clearing it has two locks
    // to remove.
    hero.fixedVoices = QStringList{"local.ru"};
    auto library = libraryWith({hero});
    const auto current = [&] { return *library->character(hero.id); };

    library->setVoice(QString("ru_b"), "local.ru", hero.id, true);
    library->setVoice(QString("nova"), "openAI", hero.id, true);
    EXPECT_EQ(current().pinnedVoices, (QStringList{"local.ru", "openAI"}));
    library->setVoice(QString("alloy"), "openAI", hero.id, false);  // automatic: locks stay
    EXPECT_EQ(current().voice("openAI"), QString("alloy"));
    EXPECT_EQ(current().pinnedVoices, (QStringList{"local.ru", "openAI"}));

    library->setVoice(std::nullopt, "local.ru", hero.id, true);
    EXPECT_EQ(current().pinnedVoices, QStringList{"openAI"});
    EXPECT_EQ(current().fixedVoices, QStringList{});  // present, empty
    EXPECT_FALSE(current().voice("local.ru").has_value());
    library->setVoice(std::nullopt, "openAI", hero.id, true);
    // The last pin removes the whole list, whereas the fixed list above stays as an empty one. The
    // two are compared differently for this reason.
    EXPECT_FALSE(current().pinnedVoices.has_value());
    EXPECT_EQ(current().voiceIDs, (QMap<QString, QString>{}));  // the map stays, empty
    EXPECT_EQ(stored().first(), current());
}

// Freezing locks the local voices a character already has; fixing sets a voice and locks its slot
// in one step. Both use the fixed list and leave the pins alone.
TEST_F(CharacterVoicesTest, FixingAndFreezingLockSlots)
{
    GameCharacter hero = record("Тревор");
    hero.voiceIDs = QMap<QString, QString>{{"local.ru", "ru_a"}, {"local.uk", "uk_a"}, {"openAI", "onyx"}};
    hero.fixedVoices = QStringList{"gemini"};
    auto library = libraryWith({hero});

    library->freezeVoices(hero.id);
    // The two local slots join the existing gemini entry. openAI has a voice too, but freezing
    // does not lock it.
    EXPECT_EQ(library->character(hero.id)->fixedVoices, (QStringList{"gemini", "local.ru", "local.uk"}));
    EXPECT_EQ(library->character(hero.id)->libraryMatched, true);

    library->fixVoice("ru_x", "local.ru", hero.id);
    library->fixVoice("Kore", "gemini", hero.id);
    const GameCharacter c = *library->character(hero.id);
    // Both slots were already fixed, so fixing them again changes the voices without listing a
    // slot twice.
    EXPECT_EQ(c.fixedVoices, (QStringList{"gemini", "local.ru", "local.uk"}));
    EXPECT_EQ(c.voice("local.ru"), QString("ru_x"));
    EXPECT_FALSE(c.pinnedVoices.has_value());

    library->markAutoVoiceTried(hero.id);
    EXPECT_EQ(library->character(hero.id)->autoVoiceTried, true);
    GameCharacter bare = record("Пустой");
    library = libraryWith({bare});
    library->freezeVoices(bare.id);
    // With no voices to lock the list is still created, empty, which differs from a character that
    // was never frozen.
    EXPECT_EQ(library->character(bare.id)->fixedVoices, QStringList{});
}

// A stored voice is kept if it is offered and its gender fits or its slot is locked. With no
// candidates it is returned unchecked. A voice that is no longer offered is replaced even when
// locked, unless it is an own voice in a pinned or fixed slot.
TEST_F(CharacterVoicesTest, KeepsAStoredVoiceWhileItIsOfferedAndFits)
{
    const QList<RemoteVoice> offered{voice("anna", Gender::Female), voice("any", Gender::Unknown),
                                     voice("boris", Gender::Male)};
    // fixed has a default and comes last, so most cases can leave it out.
    const struct {
        const char* why;
        const char* stored;
        bool locked;
        Gender asked;
        QList<RemoteVoice> candidates;
        std::optional<QString> expected;
        bool replaced;
        bool fixed = false;  // locked by matching or design instead of by the user
    } cases[] = {
        {"unknown-gender voice fits male", "any", false, Gender::Male, offered, QString("any"), false},
        {"other gender is replaced", "anna", false, Gender::Male, offered, QString("boris"), true},
        {"locked keeps the other gender", "anna", true, Gender::Male, offered, QString("anna"), false},
        {"no candidates: returned unchecked", "gone", false, Gender::Male, {}, QString("gone"), false},
        {"no longer offered: chosen anew", "gone", true, Gender::Female, offered, QString("anna"), true},
        {"custom voice stays while offered", "custom_anna", false, Gender::Female,
         {voice("custom_anna", Gender::Female), voice("anna", Gender::Female)}, QString("custom_anna"), false},
        // An own voice leaves a profile only when it is deleted (forgetVoice): one the engine's
        // list lacks is not installed yet (an imported game, an engine still starting).
        {"a pinned own voice the list lacks stays", "custom_vera1", true, Gender::Female, offered,
         QString("custom_vera1"), false},
        {"a fixed own voice the list lacks stays", "custom_vera1", false, Gender::Female, offered,
         QString("custom_vera1"), false, true},
        {"a pinned own voice of the other gender stays", "custom_vera1", true, Gender::Male, offered,
         QString("custom_vera1"), false},
        {"an own voice nobody locked is chosen anew", "custom_vera1", false, Gender::Female, offered,
         QString("anna"), true},
    };
    for (const auto& c : cases) {
        GameCharacter hero = record("Герой");
        hero.voiceIDs = QMap<QString, QString>{{"elevenLabs", c.stored}};
        if (c.locked) hero.pinnedVoices = QStringList{"elevenLabs"};
        if (c.fixed) hero.fixedVoices = QStringList{"elevenLabs"};
        // Every case writes its own file and loads a new library, so a replacement in one cannot
        // affect the next.
        auto library = libraryWith({hero});
        EXPECT_EQ(library->personalVoice(hero.id, "elevenLabs", c.asked, c.candidates, std::nullopt), c.expected) << c.why;
        // The returned voice must also be the one in the record, otherwise the next call could
        // answer differently.
        EXPECT_EQ(library->character(hero.id)->voice("elevenLabs"), c.expected) << c.why;
        if (c.locked) {
            // Automatic choices never unpin.
            EXPECT_EQ(library->character(hero.id)->pinnedVoices, QStringList{"elevenLabs"}) << c.why;
        }
        // The file is expected to change only when the voice was replaced; a kept voice is still
        // there as seeded.
        EXPECT_EQ(stored().first().voice("elevenLabs"), c.replaced ? c.expected : std::optional<QString>(c.stored)) << c.why;
    }
}

// choose() is called directly with a usage table, without a library. Custom voices never enter the
// pool, and a voice marked for an age enters only when the character has that age.
TEST(CharacterVoicesChoice, PoolSkipsCustomVoicesAndAgeVoicesOfOtherAges)
{
    const QList<RemoteVoice> candidates{voice("custom_anna", Gender::Female), voice("boy_child", Gender::Female),
                                        voice("granny_old", Gender::Female), voice("narrator", Gender::Female)};
    // With the age voice held by many others, the one remaining choice shows what else the
    // pool holds.
    const QHash<QString, int> crowded{{"boy_child", 9}, {"granny_old", 9}, {"narrator", 1}};
    // chosen is the answer when nobody uses any voice, chosenWhenCrowded the answer with the usage
    // counts above.
    const struct {
        std::optional<HeroAge> age;
        QString chosen;
        QString chosenWhenCrowded;
    } cases[] = {
        {std::nullopt, "narrator", "narrator"},
        {HeroAge::Adult, "narrator", "narrator"},
        {HeroAge::Child, "boy_child", "narrator"},   // "child" is one of the child hints
        {HeroAge::Old, "granny_old", "narrator"},
    };
    for (const auto& c : cases) {
        GameCharacter hero = record("Герой");
        hero.age = c.age;
        EXPECT_EQ(CharacterVoices::choose(hero, Gender::Female, candidates, {}), c.chosen);
        // Each user costs one point and each hint gives two: an age voice with one hint and nine
        // users scores 2·1−9 = −7, so narrator wins with 0−1 = −1.
        EXPECT_EQ(CharacterVoices::choose(hero, Gender::Female, candidates, crowded), c.chosenWhenCrowded);
    }
    GameCharacter hero = record("Герой");
    // The only candidate is a custom voice, so the pool is empty and there is no choice, even
    // though its gender fits.
    EXPECT_FALSE(CharacterVoices::choose(hero, Gender::Female, {voice("custom_anna", Gender::Female)}, {}));
}

// Each choice is stored in the record and counts as a use for the characters that follow, which
// spreads the voices.
TEST_F(CharacterVoicesTest, CharactersOfOneProfileSpreadOverTheLeastUsedVoices)
{
    const QList<RemoteVoice> candidates{voice("a", Gender::Male), voice("b", Gender::Male), voice("c", Gender::Male)};
    QList<GameCharacter> heroes;
    // Four characters for three voices: the fourth has to share.
    for (int i = 0; i < 4; ++i) heroes << record(letterName("Герой", i));
    auto library = libraryWith(heroes);
    QStringList chosen;
    for (const GameCharacter& hero : heroes)
        chosen << *library->personalVoice(hero.id, "openAI", Gender::Male, candidates, std::nullopt);
    // Only the first three are compared, since each of them finds at least one unused voice. Which
    // one they get depends on the hash, so the check uses a set.
    EXPECT_EQ(QSet<QString>(chosen.begin(), chosen.begin() + 3), (QSet<QString>{"a", "b", "c"}));
    // The same name in another profile with the same other voices gets the same voice.
    auto again = libraryWith(heroes);
    // The file was written again without voices, so this character chooses under the same
    // conditions as before and must get the same result.
    EXPECT_EQ(again->personalVoice(heroes[0].id, "openAI", Gender::Male, candidates, std::nullopt), chosen[0]);
}

// The choice prefers voices of the requested gender, then those of unknown gender, and never takes
// the opposite one.
TEST_F(CharacterVoicesTest, GenderFallsBackToUnknownVoicesOrToNone)
{
    GameCharacter hero = record("Аманда");
    auto library = libraryWith({hero});
    const QList<RemoteVoice> maleAndAny{voice("boris", Gender::Male), voice("any", Gender::Unknown)};
    // No female voice is offered, so the one of unknown gender is taken rather than "boris".
    EXPECT_EQ(library->personalVoice(hero.id, "openAI", Gender::Female, maleAndAny, std::nullopt), QString("any"));

    GameCharacter other = record("Дениз");
    other.voiceIDs = QMap<QString, QString>{{"openAI", "old_pick"}};
    library = libraryWith({other});
    // "old_pick" is no longer offered and the only candidate is male, so no voice is returned.
    EXPECT_FALSE(library->personalVoice(other.id, "openAI", Gender::Female, {voice("boris", Gender::Male)}, std::nullopt));
    // Nothing fits: the rejected voice stays in the record.
    EXPECT_EQ(library->character(other.id)->voice("openAI"), QString("old_pick"));
    // An id that belongs to no character gives no voice, although a suitable candidate exists.
    EXPECT_FALSE(library->personalVoice(QUuid::createUuid(), "openAI", Gender::Female, maleAndAny, std::nullopt));
}

// With equal score and equal use, the lower hash of the character's name followed by the voice id
// decides, so the order of the engine's list has no influence.
TEST_F(CharacterVoicesTest, TiesGoToTheLowerHashWhateverTheOrder)
{
    const RemoteVoice a = voice("voice_a", Gender::Male), b = voice("voice_b", Gender::Male);
    GameCharacter hero = record("Франклин");
    // The expected winner is computed with the same hash instead of being written down, so this
    // test checks the rule and the hash test checks the values.
    const bool aWins = CharacterVoices::stableHash("Франклинvoice_a") < CharacterVoices::stableHash("Франклинvoice_b");
    const QString winner = aWins ? "voice_a" : "voice_b";
    for (const auto& order : {QList<RemoteVoice>{a, b}, QList<RemoteVoice>{b, a}}) {
        auto library = libraryWith({hero});
        EXPECT_EQ(library->personalVoice(hero.id, "openAI", Gender::Male, order, std::nullopt), winner);
    }
}

// The score is twice the number of hints minus the number of users. Equal scores go to the voice
// with fewer users, and only after that does the hash decide.
TEST_F(CharacterVoicesTest, UsageAndHintsDecideTheScore)
{
    // "free" never has a hint, so its score is 0, or −1 when it is the default. Each case varies
    // only what speaks for or against "held".
    const auto voices = [](const QString& heldTraits) {
        return QList<RemoteVoice>{voice("held", Gender::Male, "Held", heldTraits), voice("free", Gender::Male, "Free")};
    };
    // "Golden" contains "old", giving 2·1−0 = 2 against 0. "gravel" counts for age and
    // temperament, giving 2·2−1 = 3 against 0. As the default, "free" has one user and falls to
    // −1.
    const struct {
        const char* why;
        std::optional<HeroAge> age;
        QString heldTraits;
        int holders;
        bool genderDefaultIsFree;
        QString expected;
    } cases[] = {
        {"two users lose to none", std::nullopt, "", 2, false, "free"},
        {"one more hint is not enough", HeroAge::Old, "deep", 2, false, "free"},          // 2·1−2 = 0 vs 0: fewer users win
        {"two more hints win", HeroAge::Old, "deep rasp", 2, false, "held"},              // 2·2−2 = 2 vs 0
        {"the default counts as a user", std::nullopt, "", 0, true, "held"},
        {"hints inside words", HeroAge::Old, "Golden", 0, false, "held"},
        {"a stem in both lists counts twice", HeroAge::Old, "gravel", 1, false, "held"},  // old and rough both hold "gravel"
    };
    for (const auto& c : cases) {
        GameCharacter hero = record("Тревор");
        hero.age = c.age;
        // The temperament depends on the words "both lists" in the label, so rewording that label
        // also changes what the case tests.
        if (QString(c.why).contains("both lists")) hero.temperament = Temperament::Rough;
        QList<GameCharacter> all{hero};
        // Each extra character already has "held" stored in the same slot, which is how the
        // library counts its users.
        for (int i = 0; i < c.holders; ++i) {
            GameCharacter other = record(letterName("Другой", i));
            other.voiceIDs = QMap<QString, QString>{{"openAI", "held"}};
            all << other;
        }
        auto library = libraryWith(all);
        // The last argument names the default voice for the gender, which is counted as if one
        // more character used it.
        const auto chosen = library->personalVoice(hero.id, "openAI", Gender::Male, voices(c.heldTraits),
                                                   c.genderDefaultIsFree ? std::optional<QString>("free") : std::nullopt);
        EXPECT_EQ(chosen, c.expected) << c.why;
    }
}

// Ties setAge to personalVoice: the age change empties the slot, and the next request fills it
// using the hints for the new age.
TEST_F(CharacterVoicesTest, AnAgeChangeDropsAutomaticVoicesAndPrefersTheAgesHints)
{
    GameCharacter hero = record("Лестер");
    hero.voiceIDs = QMap<QString, QString>{{"elevenLabs", "bright"}};
    auto library = libraryWith({hero});
    const QList<RemoteVoice> candidates{voice("bright", Gender::Male, "Bright", "upbeat"),
                                        voice("elder", Gender::Male, "Elder", "deep wise"),
                                        voice("grandpa_old", Gender::Male, "Grandpa")};
    // "bright" is offered and its gender fits, so it is kept and the other candidates are not
    // weighed.
    EXPECT_EQ(library->personalVoice(hero.id, "elevenLabs", Gender::Male, candidates, std::nullopt), QString("bright"));
    library->setAge(HeroAge::Old, hero.id);
    EXPECT_FALSE(library->character(hero.id)->voice("elevenLabs"));
    // Without the dropped entry "bright" would still be offered and fit, and would be kept. With
    // the slot empty the voices are scored again, and "deep" counts as a hint for Old.
    EXPECT_EQ(library->personalVoice(hero.id, "elevenLabs", Gender::Male, candidates, std::nullopt), QString("elder"));
}

}  // namespace
}  // namespace tolveramin
