// The character registry: look-up, registration with gender votes, edits, merge and clean-up,
// each checked in memory and in the character file it rewrites.
#include "library_fixture.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QSignalSpy>

namespace tolveramin {
namespace {

using test::record;

// The usual course is seed(), makeLibrary(), an edit, then a comparison of the library with
// stored(), so that memory and the rewritten file are shown to agree.
class CharacterLibraryTest : public test::LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toUtf8());  // the diagnostic log
    }
    // Must come before makeLibrary(), which loads the file; tests that seed a second time also
    // build a second library.
    void seed(const QList<GameCharacter>& characters) { writeFile("characters.json", encodeCharacterFile(characters)); }
    // A log that cannot be opened reads as an empty string, so tests that expect no entry do not
    // need a log file to exist.
    QString log() const
    {
        QFile file(Diagnostics::logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Matching ignores letter case and canonical Unicode form, but nothing else: spaces are not
// trimmed and ё is not treated as е.
TEST_F(CharacterLibraryTest, LooksUpByNameThenAliasIgnoringCaseOnly)
{
    GameCharacter lester = record("Лестер");
    GameCharacter lucia = record("Lucia");
    lucia.aliases = QStringList{"Люсия"};
    seed({lester, lucia});
    auto library = makeLibrary();

    EXPECT_EQ(library->character(QStringLiteral("лЕсТеР"))->id, lester.id);
    // The trailing space makes this a different name.
    EXPECT_FALSE(library->character(QStringLiteral("Лестер ")).has_value());
    EXPECT_EQ(library->character(QStringLiteral("люсия"))->id, lucia.id);
    EXPECT_FALSE(library->character(QStringLiteral("Лёстер")).has_value());  // no folding of ё
    // Canonically equal forms match: «й» composed and decomposed.
    GameCharacter composed = record(QString::fromUtf8("Андрей"));
    seed({composed});
    library = makeLibrary();
    EXPECT_TRUE(library->character(QString::fromUtf8("Андреи\u0306")).has_value());

    // An earlier character named like the alias wins.
    GameCharacter earlier = record("люсия");
    // lucia carries the alias in exactly the spelling looked up below, while the earlier
    // character's name differs in case; the earlier one must still be found.
    seed({earlier, lucia});
    library = makeLibrary();
    EXPECT_EQ(library->character(QStringLiteral("Люсия"))->id, earlier.id);
}

// A registration adds a line each time, but a vote only when the line has a known gender and the
// character has no confirmed one.
TEST_F(CharacterLibraryTest, RegistersLinesWithVotesUnlessTheGenderIsSettled)
{
    auto library = makeLibrary();
    QSignalSpy changed(library.get(), &CharacterLibrary::charactersChanged);

    const GameCharacter michael = library->registerSpeaker(QStringLiteral("MICHAEL"), Gender::Female);
    EXPECT_EQ(michael.name, "MICHAEL");
    EXPECT_EQ(michael.confirmedGender, Gender::Male);  // the known-names table, not the vote
    EXPECT_EQ(michael.femaleVotes, 0);
    EXPECT_EQ(michael.lineCount, 1);
    EXPECT_EQ(changed.count(), 1);

    // An Unknown gender counts the line without voting for either side.
    const GameCharacter stranger = library->registerSpeaker(QStringLiteral("Вероника"), Gender::Unknown);
    EXPECT_EQ(stranger.femaleVotes + stranger.maleVotes, 0);
    EXPECT_EQ(stranger.lineCount, 1);
    EXPECT_FALSE(stranger.confirmedGender.has_value());
    EXPECT_EQ(library->characters().first().id, stranger.id);  // new ones go to the front

    // Moves the fake clock so that the next registrations get a later lastHeard. stranger is a
    // copy taken before, which makes the 30 second difference measurable.
    m_clock.advance(30);
    library->registerSpeaker(QStringLiteral("вероника"), Gender::Female);
    const GameCharacter again = library->registerSpeaker(QStringLiteral("Вероника"), Gender::Male);
    EXPECT_EQ(again.femaleVotes, 1);
    EXPECT_EQ(again.maleVotes, 1);
    // One line without a vote, one female and one male: three lines, two votes.
    EXPECT_EQ(again.lineCount, 3);
    // One vote each is a tie, and a tie resolves to Unknown rather than to the latest vote.
    EXPECT_EQ(again.resolvedGender(), Gender::Unknown);
    EXPECT_DOUBLE_EQ(*again.lastHeard - *stranger.lastHeard, 30.0);

    // Differs from the stored "MICHAEL" only in case, so it adds a second line to that record
    // instead of creating another.
    const GameCharacter settled = library->registerSpeaker(QStringLiteral("Michael"), Gender::Female);
    EXPECT_EQ(settled.lineCount, 2);
    EXPECT_EQ(settled.femaleVotes, 0);

    // Every registration rewrote the file.
    EXPECT_EQ(stored(), library->characters());
    // lastHeard counts from 2001: the fake clock stands in 2026.
    EXPECT_NEAR(*settled.lastHeard, 1777914201.0 + 30 - kReferenceDateUnixSeconds, 0.001);
}

// The seeded record has no line count, as in older files; the missing value is taken as 0, so the
// first line makes it 1.
TEST_F(CharacterLibraryTest, AnOldRecordWithoutALineCountCountsFromZero)
{
    seed({record("Тревор")});
    auto library = makeLibrary();
    EXPECT_EQ(library->registerSpeaker(QStringLiteral("Тревор"), Gender::Male).lineCount, 1);
}

// One character goes through every setter in turn. The steps build on each other, so their order
// matters, and the last check compares the file with the final state.
TEST_F(CharacterLibraryTest, EditsSetAndClearFields)
{
    GameCharacter hero = record("Вероника");
    // Each slot is in a different state: local.ru is fixed, gemini is pinned, and openAI is
    // unlocked and so counts as an automatic choice.
    hero.voiceIDs = QMap<QString, QString>{{"local.ru", "ru_a"}, {"openAI", "nova"}, {"gemini", "Kore"}};
    hero.fixedVoices = QStringList{"local.ru"};
    hero.pinnedVoices = QStringList{"gemini"};
    hero.femaleVotes = 2;
    seed({hero});
    auto library = makeLibrary();
    // Reads the record again on every call, so no check sees a copy from before the edit.
    const auto current = [&] { return *library->character(hero.id); };

    library->setGender(Gender::Female, hero.id);
    EXPECT_EQ(current().confirmedGender, Gender::Female);
    // Unknown removes the confirmation instead of being stored as a gender, and the collected
    // votes survive it.
    library->setGender(Gender::Unknown, hero.id);
    EXPECT_FALSE(current().confirmedGender.has_value());
    EXPECT_EQ(current().femaleVotes, 2);

    library->setAge(HeroAge::Old, hero.id);
    EXPECT_EQ(current().age, HeroAge::Old);
    // The age change drops only the unlocked openAI voice; both kinds of lock protect theirs.
    EXPECT_EQ(current().voiceIDs, (QMap<QString, QString>{{"local.ru", "ru_a"}, {"gemini", "Kore"}}));

    // Neutral is the same as having no temperament, so it is stored as an absent value.
    library->setTemperament(Temperament::Neutral, hero.id);
    EXPECT_FALSE(current().temperament.has_value());
    library->setTemperament(Temperament::Cold, hero.id);
    EXPECT_EQ(current().temperament, Temperament::Cold);

    // Longer text is cut, not refused: 400 characters become 300.
    library->setManner(QString(400, u'ж'), hero.id);
    EXPECT_EQ(current().manner, QString(300, u'ж'));
    library->setManner(QStringLiteral("  \n говорит тихо\t\n"), hero.id);
    EXPECT_EQ(current().manner, QString("говорит тихо"));
    // Nothing is left after trimming, so the field is cleared rather than stored as an empty
    // string.
    library->setManner(QStringLiteral(" \n\n "), hero.id);
    EXPECT_FALSE(current().manner.has_value());

    library->setDelivery(1.2, 0.8, hero.id);
    // 1.005 is only 0.005 away from 1, so it counts as normal volume and clears the 1.2 set
    // before. The nullopt for speed leaves 0.8 as it was.
    library->setDelivery(1.005, std::nullopt, hero.id);
    EXPECT_FALSE(current().volume.has_value());
    EXPECT_EQ(current().speed, 0.8);
    library->setDelivery(0.99, 1.01, hero.id);
    EXPECT_EQ(current().volume, 0.99);  // in doubles 1 − 0.99 is not under 0.01
    // As a double, 1.01 − 1 comes out slightly above 0.01, so this value is stored too.
    EXPECT_EQ(current().speed, 1.01);

    EXPECT_EQ(stored().first(), current());
}

// setAge must not return early when the age is unchanged, since callers also get a fresh voice
// choice from it.
TEST_F(CharacterLibraryTest, SettingTheSameAgeAgainStillDropsAutomaticVoices)
{
    GameCharacter hero = record("Ламар");
    hero.age = HeroAge::Young;
    hero.voiceIDs = QMap<QString, QString>{{"openAI", "onyx"}};
    seed({hero});
    auto library = makeLibrary();
    library->setAge(HeroAge::Young, hero.id);
    // Dropping the last voice removes the whole map, unlike clearing a slot through setVoice,
    // which leaves an empty one.
    EXPECT_FALSE(library->character(hero.id)->voiceIDs.has_value());
}

// Setters and merge stop at an id they cannot find, before saving; remove saves in either case.
TEST_F(CharacterLibraryTest, AnUnknownIdChangesNothingAndOnlyRemoveStillSaves)
{
    seed({record("Лестер")});
    auto library = makeLibrary();
    // The file is deleted after loading, so if it exists later, a save has happened.
    QFile::remove(dataFile("characters.json"));
    const QUuid nobody = QUuid::createUuid();
    library->setGender(Gender::Male, nobody);
    library->setManner(QStringLiteral("x"), nobody);
    library->setDelivery(std::nullopt, std::nullopt, nobody);
    library->merge(nobody, library->characters().first().id);
    EXPECT_FALSE(QFile::exists(dataFile("characters.json")));
    library->remove(nobody);
    EXPECT_TRUE(QFile::exists(dataFile("characters.json")));
    EXPECT_EQ(library->characters().size(), 1);
}

// Counts and votes are added up, gaps in the target are filled from the source, and where both
// have a value the target's wins.
TEST_F(CharacterLibraryTest, MergeFoldsTheSourceIntoTheTarget)
{
    GameCharacter veronika = record("Вероника");
    veronika.aliases = QStringList{"Ника"};
    veronika.lineCount = 3;
    veronika.femaleVotes = 2;
    veronika.voiceIDs = QMap<QString, QString>{{"local.ru", "a"}, {"gemini", "g"}};
    veronika.confirmedGender = Gender::Female;
    veronika.manner = "быстро";
    GameCharacter target = record("Ника Б.");
    target.lineCount = 2;
    target.femaleVotes = 1;
    target.voiceIDs = QMap<QString, QString>{{"local.ru", "b"}, {"openAI", "x"}};
    seed({veronika, target});
    auto library = makeLibrary();

    library->merge(veronika.id, target.id);
    ASSERT_EQ(library->characters().size(), 1);
    const GameCharacter merged = library->characters().first();
    EXPECT_EQ(merged.id, target.id);
    // The source's name comes first, then its own aliases, so lines under either spelling now find
    // the target.
    EXPECT_EQ(merged.aliases, (QStringList{"Вероника", "Ника"}));
    // 3 + 2 lines here, and 2 + 1 female votes below.
    EXPECT_EQ(merged.lineCount, 5);
    EXPECT_EQ(merged.femaleVotes, 3);
    // Both have local.ru and the target's "b" stays; gemini exists only in the source and is taken
    // over.
    EXPECT_EQ(merged.voiceIDs, (QMap<QString, QString>{{"local.ru", "b"}, {"openAI", "x"}, {"gemini", "g"}}));
    EXPECT_EQ(merged.confirmedGender, Gender::Female);
    // The speaking manner is not taken over, even though the target has none.
    EXPECT_FALSE(merged.manner.has_value());
    EXPECT_EQ(stored(), library->characters());
    EXPECT_TRUE(log().contains(QStringLiteral("hero merge: Вероника → Ника Б.")));
}

TEST_F(CharacterLibraryTest, MergingIntoItselfChangesAndLogsNothing)
{
    GameCharacter hero = record("Лестер");
    seed({hero});
    auto library = makeLibrary();
    // Attached after the library is built, so signals sent during loading are not counted.
    QSignalSpy changed(library.get(), &CharacterLibrary::charactersChanged);
    library->merge(hero.id, hero.id);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("hero merge")));
}

// The clean-up runs while the library is being built, so seeding and constructing is all it takes.
// Seven records go in and five come out.
TEST_F(CharacterLibraryTest, CleanUpDropsRoleLeftoversAndFoldsAliasSpellings)
{
    GameCharacter guard = record("Охранник");
    // A fixed voice does not save a role name such as "Охранник" from being dropped. A pinned
    // voice or a confirmed gender does, as the next two records show.
    guard.fixedVoices = QStringList{"local.ru"};
    guard.voiceIDs = QMap<QString, QString>{{"local.ru", "v"}};
    GameCharacter pinnedGuard = record("Охранник клуба");
    pinnedGuard.pinnedVoices = QStringList{"openAI"};
    GameCharacter confirmedCop = record("Коп");
    confirmedCop.confirmedGender = Gender::Male;
    GameCharacter name = record("Лестер");
    GameCharacter lusia = record("Лусия");  // folds into the canonical «Люсия» below
    lusia.lineCount = 4;
    lusia.voiceIDs = QMap<QString, QString>{{"gemini", "Kore"}};
    lusia.confirmedGender = Gender::Female;
    GameCharacter lucia = record("Люсия");
    lucia.lineCount = 2;
    GameCharacter jason = record("jason");  // no canonical one yet: renamed and moved to the end
    jason.lineCount = 7;
    seed({guard, pinnedGuard, confirmedCop, name, lusia, lucia, jason});

    auto library = makeLibrary();
    QStringList names;
    for (const GameCharacter& c : library->characters()) names << c.name;
    // The first guard is gone, "Лусия" is folded into "Люсия", and "jason" has its canonical name.
    EXPECT_EQ(names, (QStringList{"Охранник клуба", "Коп", "Лестер", "Люсия", "Джейсон"}));
    const GameCharacter folded = *library->character(lucia.id);
    // 2 + 4 lines. The canonical record keeps its id and takes the voices and gender it lacked.
    EXPECT_EQ(folded.lineCount, 6);
    EXPECT_EQ(folded.voiceIDs, lusia.voiceIDs);
    EXPECT_EQ(folded.confirmedGender, Gender::Female);
    const GameCharacter renamed = library->characters().last();
    EXPECT_EQ(renamed.id, jason.id);
    EXPECT_EQ(renamed.lineCount, 7);
    EXPECT_EQ(stored(), library->characters());
}

// A start that changes nothing must not touch the file, not even to rewrite the same bytes; the
// modification time shows that where the content cannot.
TEST_F(CharacterLibraryTest, CleanUpWithNothingToDoWritesNothingAndTheFirstStartIsMarked)
{
    const QByteArray original = encodeCharacterFile({record("Лестер")});
    writeFile("characters.json", original);
    QFile::setPermissions(dataFile("characters.json"), QFileDevice::ReadOwner);
    // Has to be read before makeLibrary(), which is the step that might write.
    const QDateTime before = QFileInfo(dataFile("characters.json")).lastModified();
    auto library = makeLibrary();
    EXPECT_EQ(readFile("characters.json"), original);
    EXPECT_EQ(QFileInfo(dataFile("characters.json")).lastModified(), before);
    EXPECT_EQ(m_defaults->boolValue("charactersOnTheGo"), true);
}

// A failed save loses nothing: the change stays in memory, the problem is kept for display and
// logged, and the next successful save writes everything and clears the problem.
TEST_F(CharacterLibraryTest, AFailedSaveIsReportedAndMemoryStays)
{
    auto library = makeLibrary();
    // A folder where the file should be: no write can replace it.
    QDir().mkpath(dataFile("characters.json"));
    QSignalSpy problem(library.get(), &CharacterLibrary::fileProblemChanged);
    library->registerSpeaker(QStringLiteral("Лестер"), Gender::Male);
    EXPECT_EQ(library->characters().size(), 1);
    EXPECT_EQ(problem.count(), 1);
    EXPECT_FALSE(library->fileProblem().isEmpty());
    // Saving by hand fails as well, since the obstacle is still there.
    EXPECT_FALSE(library->save().ok());
    EXPECT_TRUE(log().contains(QStringLiteral("heroes: cannot write")));

    // Frees the path, so the same save can now succeed.
    QDir(dataFile("characters.json")).removeRecursively();
    EXPECT_TRUE(library->save().ok());
    EXPECT_TRUE(library->fileProblem().isEmpty());
    EXPECT_EQ(stored(), library->characters());
}

}  // namespace
}  // namespace tolveramin
