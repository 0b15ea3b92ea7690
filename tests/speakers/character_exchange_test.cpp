// Export and import of a game's characters with the user's own voices, against a local engine
// whose folder is real and whose requests are recorded.
#include "library_fixture.h"

#include "core/diagnostics.h"
#include "fakes/fake_custom_voice_engine.h"
#include "speakers/character_exchange.h"

#include <QCoroTask>

namespace tolveramin {
namespace {

using test::record;
using Json = nlohmann::ordered_json;

// Awaits the task and hands its result back inside a std::optional, which can be
// default-constructed even when T cannot. The task is taken by value, so the coroutine's own frame
// keeps it alive while it is suspended.
template <typename T>
QCoro::Task<std::optional<T>> held(QCoro::Task<T> task)
{
    // The awaited T converts to an engaged optional here, which is why run() may dereference
    // without checking.
    co_return co_await std::move(task);
}
// Lets a plain test body call a coroutine: waitFor blocks until held() has finished, and the
// caller gets the bare T.
template <typename T>
T run(QCoro::Task<T>&& task)
{
    // The optional is a temporary, so the value is moved out and returned by value; a reference
    // into it would dangle.
    return std::move(*QCoro::waitFor(held(std::move(task))));
}

// Builds the smallest recording these tests need: "RIFF", four zero bytes in the size field,
// "WAVEfmt ", then the body. Different bodies stand for different recordings, and wav("aye") is 16
// + 3 = 19 bytes.
QByteArray wav(const QByteArray& body)
{
    // The zero bytes need the count-and-fill constructor: a QByteArray built from a plain C string
    // ends at the first zero.
    return QByteArray("RIFF") + QByteArray(4, '\0') + "WAVEfmt " + body;
}

// Each test gets a library and a fake engine under the same m_dir. Tests prepare files, voices and
// refusals first, then call makeLibrary(), and finally read the result, the engine's recorded
// requests and the files.
class CharacterExchangeTest : public test::LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Keeps the diagnostic log inside the test's own folder, where the import test opens it
        // through Diagnostics::logPath().
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toUtf8());
        engine = std::make_unique<FakeCustomVoiceEngine>(m_dir.filePath("engine"));
    }
    // A pointer because the engine is built in SetUp, after the base class has done its own setup.
    // GoogleTest makes a new fixture for each test, so requests and refusals never carry over.
    std::unique_ptr<FakeCustomVoiceEngine> engine;
};

// An exported voice must be used by a character, marked as custom in the engine's list, and have
// both a recording and an acceptable id. One character slot is set up to miss each of these
// conditions in turn.
TEST_F(CharacterExchangeTest, ExportsEachUsedCustomVoiceOnceSortedWithTheListsTexts)
{
    // Added before custom_a1, so the order in the export can only come from sorting. It has no
    // title, which brings out the fallback title checked below.
    engine->addVoice("custom_b2", "female", std::nullopt, wav("bee"), true, QString("тихо"), QString("Привет"));
    engine->addVoice("custom_a1", "male", QString("Бас"), wav("aye"), true);
    engine->addVoice("custom_notmine", "male", QString("Встроенный?"), wav("x"), std::nullopt);  // no "custom"
    engine->addVoice("custom_off", "male", QString("Выкл"), wav("x"), false);
    engine->addVoice("custom_nowav", "male", QString("Без записи"), {}, true);
    GameCharacter a = record("Лестер");
    // custom_b2 is used here and by the second character, yet may be exported only once. "nova" is
    // not one of the engine's voices and is left out.
    a.voiceIDs = QMap<QString, QString>{{"local.ru", "custom_b2"}, {"local.uk", "custom_a1"}, {"openAI", "nova"}};
    GameCharacter b = record("Люсия");
    b.voiceIDs = QMap<QString, QString>{{"local.ru", "custom_b2"}, {"elevenLabs", "custom_notmine"}, {"gemini", "custom_off"},
                                        {"azure.ru", "custom_nowav"}, {"cartesia.ru", "custom_missing"},
                                        {"miniMax", "custom_../../x"}};
    writeFile("characters.json", encodeCharacterFile({a, b}));
    auto library = makeLibrary();

    const QByteArray bytes = library->exportData(engine->base());
    // Json is ordered_json, which keeps the keys in file order. The default nlohmann type sorts
    // them, so "app" would come first whatever the exporter wrote.
    const Json json = Json::parse(bytes.toStdString());
    EXPECT_EQ(json.begin().key(), "app");
    EXPECT_EQ(json["app"], "TOLVERAMIN");
    EXPECT_EQ(json["version"], 1);
    EXPECT_EQ(json["game"], "Основна");
    EXPECT_TRUE(bytes.contains("\n  \"version\": 1"));  // indented for reading
    // The characters name seven different custom_ ids; only custom_a1 and custom_b2 pass every
    // condition.
    ASSERT_EQ(json["voices"].size(), 2u);
    // Comparing the whole dump fixes the key order and also shows that "instruct" is left out when
    // the voice has none, while an empty refText is still written.
    EXPECT_EQ(json["voices"][0].dump(), R"({"id":"custom_a1","gender":"male","title":"Бас","refText":"","wav":")"
                                            + wav("aye").toBase64().toStdString() + "\"}");
    EXPECT_EQ(json["voices"][1]["title"], "Свой голос");
    EXPECT_EQ(json["voices"][1]["refText"], "Привет");
    EXPECT_EQ(json["voices"][1]["instruct"], "тихо");
    EXPECT_EQ(charactersToJson(library->characters()).dump(), json["characters"].dump());

    // Without the engine's list no voice travels; the characters do.
    const Json bare = Json::parse(library->exportData(m_dir.filePath("nowhere")).toStdString());
    EXPECT_TRUE(bare["voices"].empty());
    EXPECT_EQ(bare["characters"].size(), 2u);
}

// A partly failed import still succeeds: voices are requested one by one, failures are counted,
// and the profile is created regardless.
TEST_F(CharacterExchangeTest, ImportAddsMissingVoicesAndTheCharactersAsANewProfile)
{
    ExportFile file;
    file.game = "GTA VI";
    GameCharacter lucia = record("Люсия");
    lucia.voiceIDs = QMap<QString, QString>{{"local.ru", "custom_lu1"}};
    file.characters = {lucia, record("Джейсон")};
    // The fields are id, gender, title, refText, instruct and wav. No character uses custom_ja1,
    // yet it is imported too: the voice list is worked through independently of the characters.
    file.voices = {{"custom_lu1", "female", "Люсия", "Привет", std::nullopt, wav("lu")},
                   {"custom_ja1", "male", "Джейсон", "", QString("хрипло"), wav("ja")},
                   {"custom_bad", "male", "Плохой", "", std::nullopt, wav("bad")}};
    engine->refuse = {"custom_bad"};
    auto library = makeLibrary();

    const auto result = run(library->importData(encodeExportFile(file), *engine));
    ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
    EXPECT_EQ(result->game, "GTA VI");
    EXPECT_EQ(result->heroes, 2);
    EXPECT_EQ(result->voices, 2);
    // The fake records requests, not successes, so the refused id appears as well: three requests
    // make voices = 2 and failedVoices = 1.
    EXPECT_EQ(engine->imported, (QStringList{"custom_lu1", "custom_ja1", "custom_bad"}));
    EXPECT_EQ(result->failedVoices, 1);
    EXPECT_EQ(result->problem, "Не удалось добавить голос.");
    // The imported profile also becomes the current one, so characters() below already returns the
    // imported list.
    EXPECT_EQ(library->profileName(), "GTA VI");
    EXPECT_EQ(library->characters(), file.characters);  // same record ids, same voice ids
    QFile log(Diagnostics::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("hero import: voice custom_bad failed"));

    // The same file again: a second profile, no voice request.
    engine->imported.clear();
    const auto again = run(library->importData(encodeExportFile(file), *engine));
    ASSERT_TRUE(again.ok());
    // The name is taken by the first import, so a number is added instead of overwriting or
    // merging into that profile.
    EXPECT_EQ(again->game, "GTA VI (2)");
    EXPECT_EQ(again->voices, 0);  // only the refused one is tried again, and refused again
    // custom_lu1 and custom_ja1 are installed with the same recordings by now, so they are neither
    // requested nor counted.
    EXPECT_EQ(engine->imported, QStringList{"custom_bad"});
}

// An id alone does not identify a voice; the recording is compared too. On a mismatch the voice
// gets a new id and the imported characters are changed to match.
TEST_F(CharacterExchangeTest, AnInstalledIdWithAnotherRecordingIsImportedUnderANewId)
{
    engine->addVoice("custom_x1", "male", QString("Чужой"), wav("someone else"), true);
    ExportFile file;
    // A blank name counts as no name, which leads to the default "Новая игра" below.
    file.game = " ";
    GameCharacter hero = record("Тревор");
    // The id sits in two slots because every slot naming it must be changed, while "onyx", which
    // is not in the voice list, must stay.
    hero.voiceIDs = QMap<QString, QString>{{"local.ru", "custom_x1"}, {"local.uk", "custom_x1"}, {"openAI", "onyx"}};
    file.characters = {hero};
    file.voices = {{"custom_x1", "male", "Тревор", "", std::nullopt, wav("trevor")}};
    auto library = makeLibrary();
    const auto result = run(library->importData(encodeExportFile(file), *engine));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->game, "Новая игра");
    EXPECT_EQ(result->voices, 1);
    // The single request already carries the new id; custom_x1 itself is never requested, so the
    // installed voice cannot be overwritten.
    EXPECT_EQ(engine->imported, QStringList{"custom_new1"});
    EXPECT_EQ(library->characters().first().voiceIDs,
              (QMap<QString, QString>{{"local.ru", "custom_new1"}, {"local.uk", "custom_new1"}, {"openAI", "onyx"}}));
    // The installed voice keeps its own recording.
    QFile installed(engine->base() + "/voices/ru/custom_x1.wav");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), wav("someone else"));
}

// Failed voices are no reason to lose the characters: the result is ok with zero voices, and the
// new profile holds the one character.
TEST_F(CharacterExchangeTest, WithoutTheEngineTheVoicesFailButTheProfileIsCreated)
{
    engine->unavailable = true;
    engine->refuse = {"custom_a1"};
    ExportFile file;
    file.game = "Игра";
    file.characters = {record("Лестер")};
    file.voices = {{"custom_a1", "male", "А", "", std::nullopt, wav("a")}};
    auto library = makeLibrary();
    const auto result = run(library->importData(encodeExportFile(file), *engine));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->voices, 0);
    EXPECT_EQ(library->characters().size(), 1);
}

// Record ids must be unique after decoding. The first holder keeps its id and each later duplicate
// gets a new one, so ids X, X, X become X, Y, Z.
TEST_F(CharacterExchangeTest, DuplicateRecordIdsGetFreshOnes)
{
    GameCharacter one = record("Первый");
    GameCharacter two = record("Второй");
    two.id = one.id;
    ExportFile file;
    // The same record appears twice on purpose: a complete copy is kept as a separate character
    // rather than dropped.
    file.characters = {one, two, one};
    const auto decoded = decodeExportFile(encodeExportFile(file));
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->characters.size(), 3);
    EXPECT_EQ(decoded->characters[0].id, one.id);
    EXPECT_NE(decoded->characters[1].id, one.id);
    EXPECT_NE(decoded->characters[2].id, one.id);
    EXPECT_NE(decoded->characters[2].id, decoded->characters[1].id);
    // Only the id is replaced; the rest of the record is kept.
    EXPECT_EQ(decoded->characters[1].name, "Второй");
}

// Each bad file breaks one rule of an otherwise complete export, and the valid file after the loop
// shows that the shared parts are not what gets refused.
TEST_F(CharacterExchangeTest, RefusesFilesThatAreNoExportOfThisProgram)
{
    // Ends inside the open "voices" array, so a case puts its "app" in front and closes with "]}",
    // with or without a voice between.
    const std::string good = R"("version":1,"game":"G","characters":[],"voices":[)";
    const std::string wavText = wav("ok").toBase64().toStdString();
    const std::string voice = R"({"id":"custom_ok","gender":"male","title":"T","refText":"","wav":")" + wavText + R"("})";
    const struct {
        const char* why;
        std::string json;
    } cases[] = {
        {"no JSON", "{"},
        {"an array", "[]"},
        {"another app", R"({"app":"Other",)" + good + "]}"},
        {"no app", R"({)" + good + "]}"},
        {"version as text", R"({"app":"TOLVERAMIN","version":"1","game":"G","characters":[],"voices":[]})"},
        {"no voices", R"({"app":"TOLVERAMIN","version":1,"game":"G","characters":[]})"},
        {"a bad record", R"({"app":"TOLVERAMIN","version":1,"game":"G","characters":[{"id":"x","name":"A","femaleVotes":0,"maleVotes":0}],"voices":[]})"},
        {"voice id with a path", R"({"app":"TOLVERAMIN",)" + good + R"({"id":"custom_../../x","gender":"male","title":"T","refText":"","wav":")" + wavText + R"("}]})"},
        {"built-in voice id", R"({"app":"TOLVERAMIN",)" + good + R"({"id":"ru_male_1","gender":"male","title":"T","refText":"","wav":")" + wavText + R"("}]})"},
        {"no wav", R"({"app":"TOLVERAMIN",)" + good + R"({"id":"custom_ok","gender":"male","title":"T","refText":""}]})"},
        {"wav not base64", R"({"app":"TOLVERAMIN",)" + good + R"({"id":"custom_ok","gender":"male","title":"T","refText":"","wav":"@@@"}]})"},
        {"wav not RIFF", R"({"app":"TOLVERAMIN",)" + good + R"({"id":"custom_ok","gender":"male","title":"T","refText":"","wav":")" + QByteArray("MZ executable").toBase64().toStdString() + R"("}]})"},
        {"instruct a number", R"({"app":"TOLVERAMIN",)" + good + R"({"id":"custom_ok","gender":"male","title":"T","refText":"","instruct":3,"wav":")" + wavText + R"("}]})"},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeExportFile(QByteArray::fromStdString(c.json));
        EXPECT_FALSE(decoded.ok()) << c.why;
    }
    EXPECT_TRUE(decodeExportFile(QByteArray::fromStdString(R"({"app":"TOLVERAMIN",)" + good + voice + "]}")).ok());
    // A version we do not know yet is read as long as the file decodes.
    EXPECT_TRUE(decodeExportFile(R"({"voices":[],"characters":[],"game":"","version":7,"app":"TOLVERAMIN"})").ok());

    // A recording past the limit is refused before it is decoded.
    const std::string huge(static_cast<std::size_t>(kMaxVoiceRecordingBytes / 3 * 4 + 8), 'A');
    // Four base64 characters carry three bytes. With a limit of 10 the text would be 10 / 3 * 4 +
    // 8 = 20 characters, or 15 bytes, so the length is past the limit whatever the division drops.
    EXPECT_FALSE(decodeExportFile(QByteArray::fromStdString(
                     R"({"app":"TOLVERAMIN",)" + good + R"({"id":"custom_ok","gender":"male","title":"T","refText":"","wav":")" + huge + R"("}]})"))
                     .ok());

    // A refused import changes nothing.
    auto library = makeLibrary();
    // Decoding comes first, so a bad file fails before any voice is requested or profile created;
    // the checks below cover both.
    const auto result = run(library->importData("not json", *engine));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::InvalidInput);
    EXPECT_EQ(library->profiles().size(), 1);
    EXPECT_TRUE(engine->imported.isEmpty());
}

// Here the file is valid and the disk is the obstacle: the failure is Io rather than InvalidInput,
// and no half-made profile stays in the list.
TEST_F(CharacterExchangeTest, AnImportWhoseProfileCannotBeWrittenSaysSo)
{
    auto library = makeLibrary();
    // The library is built first, while the folder is still usable. A plain file then takes the
    // folder's place, so nothing can be created beneath that path.
    QDir(dataFile("heroes")).removeRecursively();
    writeFile("heroes", "a file where the folder should be");
    ExportFile file;
    file.game = "Игра";
    file.characters = {record("Лестер")};
    const auto result = run(library->importData(encodeExportFile(file), *engine));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::Io);
    EXPECT_EQ(library->profiles().size(), 1);
}

}  // namespace
}  // namespace tolveramin
