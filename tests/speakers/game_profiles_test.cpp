// Game profiles of the character library: the list, switching, creating, renaming and
// deleting, the change hook, and the files and settings each step writes.
#include "library_fixture.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "speakers/profile_dictionary.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>

namespace tolveramin {
namespace {

using test::record;

// Stands in for the real dictionary and only notes which profile IDs it was asked to load, so
// tests can check both the order and the number of loads.
class RecordingDictionary final : public ProfileDictionary {
public:
    void load(const QString& profileID) override { loads << profileID; }
    QStringList loads;
};

class GameProfilesTest : public test::LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // The variable belongs to the whole process. It must be set before a library writes its
        // log or moves a file to the Trash, or those would land in the data folder of the person
        // running the tests.
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toUtf8());  // the log and the Trash
        QDir().mkpath(m_dir.filePath("xdg"));
    }
    // Returns the whole log, or an empty string if it cannot be opened. Tests take it before and
    // after a step and compare the two.
    QString log() const
    {
        QFile file(Diagnostics::logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Gives the names as stored, in list order. The default profile appears here as "Основная",
    // while profileName() returns the translated "Основна".
    QStringList names(const CharacterLibrary& library) const
    {
        QStringList out;
        for (const GameProfile& p : library.profiles()) out << p.name;
        return out;
    }
    QStringList trashed() const
    {
        QStringList out;
        // Hidden entries must be included because a Trash folder on a volume starts with a dot.
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Trashed files sit in Trash/files under the data folder or in a .Trash folder at the
            // top of a volume. Which one is used depends on where the test folder lies, so both
            // count.
            if (path.contains("/Trash/files/") || path.contains("/.Trash")) out << QFileInfo(path).fileName();
        }
        return out;
    }
};

TEST_F(GameProfilesTest, StartsWithTheDefaultProfileShownInTheInterfaceLanguage)
{
    // Declared before the library so that it is destroyed after it: the library goes on calling
    // the dictionary at each later profile change.
    RecordingDictionary dictionary;
    auto library = makeLibrary(&dictionary);
    ASSERT_EQ(library->profiles().size(), 1);
    EXPECT_EQ(library->profileID(), "default");
    EXPECT_EQ(library->profileName(), "Основна");
    EXPECT_EQ(dictionary.loads, QStringList{"default"});
    // The default profile keeps its characters in characters.json, not in the heroes folder where
    // created profiles go.
    EXPECT_EQ(library->url("default"), dataFile("characters.json"));
}

TEST_F(GameProfilesTest, NewProfilesGetUniqueNamesAndEightHexIds)
{
    auto library = makeLibrary();
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        // A name of only blanks is replaced by "Новая игра", and repeats get a number from 2
        // upwards.
        auto id = library->createProfile(QStringLiteral("  \n "), {});
        ASSERT_TRUE(id.ok());
        ids << *id;
    }
    // Names are compared without regard to case, so this one clashes with the three before it and
    // gets "(4)", yet it keeps the capitals it was given.
    auto shouted = library->createProfile(QStringLiteral("НОВАЯ ИГРА"), {});
    ASSERT_TRUE(shouted.ok());
    EXPECT_EQ(names(*library), (QStringList{"Основная", "Новая игра", "Новая игра (2)", "Новая игра (3)", "НОВАЯ ИГРА (4)"}));
    for (const QString& id : ids) {
        EXPECT_TRUE(text::Regex(QStringLiteral("^[0-9a-f]{8}$")).contains(id)) << id.toStdString();
        // The file must exist at once, although the profile was created without any characters.
        EXPECT_TRUE(QFile::exists(dataFile("heroes/" + id + ".json")));
        EXPECT_EQ(library->url(id), dataFile("heroes/" + id + ".json"));
    }
    // Creating a profile also makes it current, so the last one created is selected here and in
    // the settings.
    EXPECT_EQ(library->profileID(), *shouted);
    EXPECT_EQ(m_defaults->stringValue("heroProfile"), *shouted);
    const auto stored = decodeProfiles(*m_defaults->dataValue("heroProfiles"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, library->profiles());
    // The second id differs from run to run, so only the start is compared. The 44 bytes are 25
    // before the name, 16 for its eight two-byte letters and 3 after it, ending at the comma
    // between the two objects.
    EXPECT_EQ(m_defaults->dataValue("heroProfiles")->left(44), QByteArray(R"([{"id":"default","name":"Основная"},{"id":")").left(44));
}

TEST_F(GameProfilesTest, TheChangeHookFiresOncePerRealChangeWithOldAndNew)
{
    RecordingDictionary dictionary;
    auto library = makeLibrary(&dictionary);
    QList<QPair<QString, QString>> calls;
    // Set after the library is made, so the first load of the default profile is not among the
    // recorded calls.
    library->onProfileChange = [&](const QString& oldID, const QString& newID) {
        calls.append({oldID, newID});
        // The id has changed, the new characters are not loaded yet.
        EXPECT_EQ(library->profileID(), newID);
    };
    const QString game = *library->createProfile(QStringLiteral("GTA"), {record("Лестер")});
    // Must hold before calls[0] is read. One call is expected, although creating a profile
    // involves both adding it and switching to it.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QPair<QString, QString>{"default", game}));
    EXPECT_EQ(dictionary.loads, (QStringList{"default", game}));

    library->switchProfile(game);       // already current
    library->switchProfile("ffffffff");  // not in the list
    EXPECT_EQ(calls.size(), 1);
    library->switchProfile("default");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1], (QPair<QString, QString>{game, "default"}));
}

TEST_F(GameProfilesTest, SwitchingSavesTheOldProfileAndLoadsTheNewOne)
{
    // Written before the library is made, because the library reads the current profile's
    // characters when it starts.
    writeFile("characters.json", encodeCharacterFile({record("Майкл")}));
    auto library = makeLibrary();
    const QString game = *library->createProfile(QStringLiteral("Вторая"), {record("Люсия")});
    EXPECT_EQ(library->characters().first().name, "Люсия");
    // Adds a second character to the new profile, so its file must hold two records once the
    // switch away from it is done.
    library->registerSpeaker(QStringLiteral("Джейсон"), Gender::Male);

    // Only the text added after this point is searched, so earlier log lines cannot satisfy the
    // check.
    const QString logBefore = log();
    library->switchProfile("default");
    EXPECT_EQ(library->characters().first().name, "Майкл");
    EXPECT_EQ(stored("heroes/" + game + ".json").size(), 2);
    EXPECT_EQ(m_defaults->stringValue("heroProfile"), "default");
    EXPECT_TRUE(log().mid(logBefore.size()).contains(QStringLiteral("hero profile → Основна")));

    // Switching to the current profile or to an unknown id must do nothing at all: no log line and
    // no change to the file.
    const QString logAfter = log();
    const QByteArray fileBefore = readFile("characters.json");
    library->switchProfile("default");
    library->switchProfile("12345678");
    EXPECT_EQ(log(), logAfter);
    EXPECT_EQ(readFile("characters.json"), fileBefore);

    // A new library starts in the remembered profile.
    library->switchProfile(game);
    // The old library is destroyed before the new one is made, so everything the new one knows
    // must come from the settings and files.
    library.reset();
    library = makeLibrary();
    EXPECT_EQ(library->profileID(), game);
    EXPECT_EQ(library->profileName(), "Вторая");
    EXPECT_EQ(library->characters().size(), 2);
}

TEST_F(GameProfilesTest, RenamingAppliesToTheCurrentProfileWithoutUniquenessCheck)
{
    auto library = makeLibrary();
    // Surrounding blanks are trimmed before the name is stored.
    library->renameProfile(QStringLiteral("  Моя игра "));
    EXPECT_EQ(library->profileName(), "Моя игра");
    library->renameProfile(QStringLiteral("Основная"));
    EXPECT_EQ(library->profileName(), "Основна");  // the default name is translated again
    library->renameProfile(QStringLiteral(" \n"));
    // Reads the stored name rather than profileName(), which would show the translation.
    EXPECT_EQ(library->profiles().first().name, "Основная");
    (void)library->createProfile(QStringLiteral("Игра"), {});
    // Names are made unique only on creation. Renaming may give two profiles the same name, since
    // they are told apart by id.
    library->renameProfile(QStringLiteral("Основная"));
    EXPECT_EQ(names(*library), (QStringList{"Основная", "Основная"}));
    EXPECT_EQ(library->profileName(), "Основная");  // not the default profile: shown as given
}

TEST_F(GameProfilesTest, DeletingMovesTheFileToTheTrashAndFallsBackToTheDefault)
{
    writeFile("characters.json", encodeCharacterFile({record("Майкл")}));
    auto library = makeLibrary();
    // The default profile cannot be deleted; the request leaves the list as it was.
    library->deleteProfile("default");
    EXPECT_EQ(library->profiles().size(), 1);

    const QString other = *library->createProfile(QStringLiteral("Другая"), {record("А")});
    const QString current = *library->createProfile(QStringLiteral("Текущая"), {record("Б")});
    // This profile is not the current one, so its file goes to the Trash while the selection stays
    // put.
    library->deleteProfile(other);
    EXPECT_EQ(library->profileID(), current);
    EXPECT_FALSE(QFile::exists(dataFile("heroes/" + other + ".json")));
    EXPECT_TRUE(trashed().contains(other + ".json"));

    QList<QPair<QString, QString>> calls;
    library->onProfileChange = [&](const QString& o, const QString& n) { calls.append({o, n}); };
    // Changes the profile just before it is deleted. Leaving it must not write its file back,
    // which the last check of this test confirms.
    library->registerSpeaker(QStringLiteral("Неважно"), Gender::Male);
    library->deleteProfile(current);
    EXPECT_EQ(library->profileID(), "default");
    // Deleting the current profile counts as a switch to the default one and is reported once.
    EXPECT_EQ(calls, (QList<QPair<QString, QString>>{{current, "default"}}));
    ASSERT_EQ(library->characters().size(), 1);
    EXPECT_EQ(library->characters().first().name, "Майкл");
    EXPECT_EQ(names(*library), QStringList{"Основная"});
    EXPECT_EQ(m_defaults->stringValue("heroProfile"), "default");
    EXPECT_FALSE(QFile::exists(dataFile("heroes/" + current + ".json")));
}

TEST_F(GameProfilesTest, StoredListsThatCannotBeUsedFallBackToTheDefault)
{
    const struct {
        const char* why;
        QByteArray stored;
        // Tells whether the unusable list must be kept under a separate key. An empty list holds
        // nothing worth keeping, so it is simply replaced.
        bool keptAside;
    } cases[] = {
        {"empty list", "[]", false},
        {"no JSON", "[{", true},
        {"missing name", R"([{"id":"default"}])", true},
        {"id escapes the folder", R"([{"id":"default","name":"A"},{"id":"../../x","name":"B"}])", true},
    };
    for (const auto& c : cases) {
        m_defaults->setData("heroProfiles", c.stored);
        // The remembered selection also points outside the heroes folder, so it must be dropped
        // along with the list.
        m_defaults->setString("heroProfile", "../../x");
        auto library = makeLibrary();
        EXPECT_EQ(names(*library), QStringList{"Основная"}) << c.why;
        EXPECT_EQ(library->profileID(), "default") << c.why;
        bool aside = false;
        for (const QString& key : m_defaults->keys())
            if (key.startsWith("heroProfiles.corrupt-")) aside = m_defaults->dataValue(key) == c.stored;
        // A list that is set aside must match the stored bytes exactly, so nothing of it is lost
        // when the default list takes over.
        EXPECT_EQ(aside, c.keptAside) << c.why;
    }
}

TEST_F(GameProfilesTest, AnUnreadableCharacterFileIsMovedAsideReportedAndNeverOverwritten)
{
    // This is well-formed JSON; only the id is wrong, which is enough to make the whole file
    // unreadable.
    const QByteArray damaged = R"([{"id":"not-a-uuid","name":"Майкл","femaleVotes":0,"maleVotes":0}])";
    writeFile("characters.json", damaged);
    auto library = makeLibrary();
    EXPECT_TRUE(library->characters().isEmpty());
    EXPECT_TRUE(library->fileProblem().contains(QStringLiteral("повреждён")));
    // The moved file keeps its name and gets a suffix after it, so a pattern is used to find it.
    QStringList aside = QDir(dataFolder()).entryList({"characters.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(aside.first()), damaged);
    EXPECT_TRUE(log().contains(QStringLiteral("moved to")));

    // Registering a speaker writes a fresh characters.json with one record. The copy moved aside
    // must stay untouched, and the successful write clears the reported problem.
    library->registerSpeaker(QStringLiteral("Тревор"), Gender::Male);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(readFile(aside.first()), damaged);
    EXPECT_TRUE(library->fileProblem().isEmpty());
}

TEST_F(GameProfilesTest, AProfileWhoseFileCannotBeWrittenIsNotCreated)
{
    auto library = makeLibrary();
    QDir(dataFile("heroes")).removeRecursively();
    // A plain file now has the name of the folder, so no profile file can be created under it.
    // This is done after the library has started, so that only createProfile meets the obstacle.
    writeFile("heroes", "a file where the folder should be");
    QList<QPair<QString, QString>> calls;
    library->onProfileChange = [&](const QString& o, const QString& n) { calls.append({o, n}); };
    const auto created = library->createProfile(QStringLiteral("Игра"), {record("А")});
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.failure().kind, FailureKind::Io);
    // A failed creation must leave no trace: the list, the selection and the hook are all as
    // before, and only the file problem is reported.
    EXPECT_EQ(library->profiles().size(), 1);
    EXPECT_EQ(library->profileID(), "default");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(library->fileProblem().isEmpty());
}

// A character file that exists but cannot be opened (here: a folder stands in its place) still
// holds the user's characters somewhere the program cannot see: it is never written over.
TEST_F(GameProfilesTest, AFileThatCannotBeOpenedIsNotWrittenOver)
{
    QDir().mkpath(dataFile("characters.json"));
    // A file inside the folder shows whether the folder was replaced or emptied.
    writeFile("characters.json/keep", "the user's data");
    auto library = makeLibrary();
    EXPECT_TRUE(library->characters().isEmpty());
    EXPECT_FALSE(library->fileProblem().isEmpty());
    library->registerSpeaker(QStringLiteral("Лестер"), Gender::Male);
    // The new character is still usable in memory even though it cannot be written, and save()
    // must report the failure instead of hiding it.
    EXPECT_EQ(library->characters().size(), 1);
    EXPECT_EQ(readFile("characters.json/keep"), "the user's data");
    EXPECT_FALSE(library->save().ok());
}

}  // namespace
}  // namespace tolveramin
