// The local voice lists as the pickers see them, from list files written by the test.
#include "localtts/local_voice_engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Builds the directory tree the engine looks at and lets each test write its own list files into
// it. The program path names a file that isn't created, so the lists have to come from these files
// alone, without a running server.
class LocalVoiceCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.filePath("espeak"));
        // An empty file is enough for the engine to count as installed; one of the tests removes
        // it to get the opposite.
        QFile(dir.filePath("espeak/ru_dict")).open(QIODevice::WriteOnly);
        QDir().mkpath(dir.filePath("LocalTTS/voices/ru"));
    }
    // Each call gives a new engine, so a list written between two calls is read afresh. The engine
    // is a QObject and can't be copied or moved; returning it works because it is built directly
    // in the caller's place.
    LocalVoiceEngine engine(std::function<std::optional<double>(const QString&)> pitch = {})
    {
        LocalVoiceEngine::Options options;
        options.paths.base = dir.filePath("LocalTTS");
        options.paths.espeakData = dir.filePath("espeak");
        options.paths.program = dir.filePath("none");
        options.wavPitch = std::move(pitch);
        // Changes a single string, so the expected lists show which name passes through
        // translation: the default one of a custom voice without a title.
        options.translate = [](const QString& s) { return s == "Свой голос" ? QString("Власний голос") : s; };
        return LocalVoiceEngine(options);
    }
    // The file is closed when the function returns, so its content is on disk before an engine
    // reads it. A failed open ends only this function, not the calling test.
    void write(const char* relative, const char* json)
    {
        QFile f(dir.filePath(QStringLiteral("LocalTTS/") + relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    QTemporaryDir dir;
};

TEST_F(LocalVoiceCatalogueTest, RussianListNamesAndOrdersVoices)
{
    write("voices/ru/voices.json", R"({
        "male_young": {"gender": "male", "title": "Молодой"},
        "female_warm": {"gender": "female", "title": "Тёплый"},
        "female_firm": {"gender": "female"},
        "male_deep": {"gender": "male", "title": "Глубокий"},
        "zz_extra": {"gender": "other", "title": "Странный"},
        "custom_abcd1234": {"gender": "female", "custom": true},
        "custom_bcde2345": {"gender": "male", "custom": true, "title": "Наёмник"}})");
    const auto voices = engine().voices(DubLanguage::Spanish);   // every language but Ukrainian
    ASSERT_TRUE(voices.ok());
    // The order is neither that of the file nor that of the ids: male_young is written before
    // male_deep and female_firm sorts before female_warm, yet both pairs come out the other way
    // round. Women come before men and custom voices after the built-in ones of their gender. A
    // missing title leaves the trailing space in "female firm ", and the gender "other" is listed
    // as male here.
    const QList<LocalVoice> expected{
        {"female_warm", "Люси · тёплый", Gender::Female, "female warm тёплый"},
        {"female_firm", "Diana", Gender::Female, "female firm "},
        {"custom_abcd1234", "Власний голос", Gender::Female, "custom"},
        {"male_deep", "Джей · глубокий", Gender::Male, "male deep глубокий"},
        {"male_young", "Tyler · молодой", Gender::Male, "male young молодой"},
        {"custom_bcde2345", "Наёмник", Gender::Male, "custom"},
        {"zz_extra", "Странный", Gender::Male, "zz extra странный"},
    };
    EXPECT_EQ(*voices, expected);
    const QList<LocalVoice> custom = engine().customVoices();
    ASSERT_EQ(custom.size(), 2);
    EXPECT_EQ(custom[0].name, "Власний голос");
    EXPECT_EQ(custom[1].name, "Наёмник");
}

TEST_F(LocalVoiceCatalogueTest, UkrainianListGetsPitchWordsAndSpareNames)
{
    // The pitches lie on both sides of the limits between the words: for men 111 is low, 115
    // middle and 129 high. 205 is middle for the unknown voice and 230 high for a woman.
    QString json = R"({"ua_m03": {"gender": "male", "hz": 115}, "ua_f02": {"gender": "female", "hz": 230},
                       "m_low": {"gender": "male", "hz": 111}, "m_high": {"gender": "male", "hz": 129},
                       "f_none": {"gender": "female"}, "x_unknown": {"gender": "robot", "hz": 205})";
    // Pads the number to two digits and raises the pitch with it, so the speakers are named in the
    // order of their numbers, after all the other voices.
    for (int i = 0; i < 15; ++i) json += QStringLiteral(R"(, "Speaker_%1": {"gender": "female", "hz": %2})").arg(i, 2, 10, QChar('0')).arg(300 + i);
    json += "}";
    write("voices/uk.json", json.toUtf8().constData());
    const auto voices = engine().voices(DubLanguage::Ukrainian);
    ASSERT_TRUE(voices.ok());
    // Looks voices up by id, so the checks on names don't depend on places in the list. A missing
    // id would give an empty voice and fail the comparison.
    QHash<QString, LocalVoice> byId;
    for (const LocalVoice& v : *voices) byId.insert(v.id, v);
    // Ordered by pitch: f_none (0 Hz) first, then the men.
    EXPECT_EQ(voices->front().id, "f_none");
    EXPECT_EQ(byId["f_none"].name, "Olivia");
    EXPECT_EQ(byId["f_none"].traits, " ");
    EXPECT_EQ(byId["m_low"].name, "James · низкий");
    EXPECT_EQ(byId["m_low"].traits, "низкий deep mature");
    EXPECT_EQ(byId["ua_m03"].name, "Джей · средний");
    // The named voice counted on the men's counter too, so the next spare name is the third.
    EXPECT_EQ(byId["m_high"].name, "David · высокий");
    EXPECT_EQ(byId["m_high"].traits, "высокий young high bright");
    EXPECT_EQ(byId["x_unknown"].gender, Gender::Unknown);
    EXPECT_EQ(byId["x_unknown"].name, "x_unknown · средний");   // unknown voices take no spare name
    EXPECT_EQ(byId["ua_f02"].name, "Люсі · высокий");
    // 14 spare women's names, one counter shared with the named voice: the last spare name
    // goes to Speaker_11, and the next unnamed woman is named by her id.
    EXPECT_EQ(byId["Speaker_11"].name, "Ruby · высокий");
    EXPECT_EQ(byId["Speaker_12"].name, "Голос 12 · высокий");
}

TEST_F(LocalVoiceCatalogueTest, FailsWithoutTheEngineOrAReadableList)
{
    // The engine counts as installed here but no list has been written yet. The next step replaces
    // the missing file with one cut off in the middle of its JSON.
    auto unreadable = engine().voices(DubLanguage::Russian);
    ASSERT_FALSE(unreadable.ok());
    write("voices/ru/voices.json", "[1, 2");
    EXPECT_FALSE(engine().voices(DubLanguage::Russian).ok());
    // customVoices() returns a plain list with no room for a failure, so an unreadable file shows
    // as an empty one.
    EXPECT_TRUE(engine().customVoices().isEmpty());
    QFile::remove(dir.filePath("espeak/ru_dict"));
    auto notInstalled = engine().voices(DubLanguage::Russian);
    ASSERT_FALSE(notInstalled.ok());
    EXPECT_EQ(notInstalled.failure().userText, "Локальные голоса не установлены — нажми «Установить» в панели «Озвучка».");
}

TEST_F(LocalVoiceCatalogueTest, PitchesSkipCustomAndBlendedVoicesAndAreCached)
{
    write("voices/ru/voices.json", R"({"male_deep": {"gender": "male"}, "male_old": {"gender": "male"},
        "custom_abcd1234": {"gender": "male", "custom": true},
        "custom_bcde2345": {"gender": "male", "custom": true, "blend": {"a": "male_deep"}},
        "female_warm": {"gender": "female"}})");
    // Declared before the engine, whose measuring function refers to it, and so destroyed after
    // it.
    QStringList measured;
    auto e = engine([&](const QString& path) -> std::optional<double> {
        measured << QFileInfo(path).baseName();
        if (path.contains("male_old")) return std::nullopt;   // no voiced frames
        return path.contains("custom") ? 90.0 : 120.0;
    });
    const auto library = e.libraryPitches(DubLanguage::Russian);
    // Only male_deep and female_warm remain: male_old gave no pitch, and custom voices are not
    // part of the library.
    EXPECT_EQ(library.keys().size(), 2);
    EXPECT_FALSE(library.contains("custom_abcd1234"));
    const int firstRound = measured.size();
    (void)e.libraryPitches(DubLanguage::Russian);
    EXPECT_EQ(measured.size(), firstRound + 1);   // only the unmeasurable one is tried again

    measured.clear();
    const auto men = e.ruVoicePitches(Gender::Male);
    // Here custom voices do count, ordered by pitch, so 90 comes before 120. The blend is neither
    // listed nor measured, and male_old is left out for want of a pitch.
    EXPECT_EQ(men, (QList<QPair<QString, double>>{{"custom_abcd1234", 90.0}, {"male_deep", 120.0}}));
    EXPECT_FALSE(measured.contains("custom_bcde2345"));
}

TEST(LocalVoiceWords, SplitsLowerCasedLettersAndDropsSingleLetters)
{
    // The letter ё becomes е, "в" is dropped as a single letter, and the digit and the punctuation
    // only separate words.
    EXPECT_EQ(LocalVoiceEngine::words("Ёжик, в тумане — 3 раза!"), (QStringList{"ежик", "тумане", "раза"}));
}

}  // namespace
}  // namespace tolveramin
