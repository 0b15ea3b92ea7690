/*
 * Exercises the per-profile store of corrected lines: how a line becomes a lookup key, how fixes
 * are set, replaced, deleted and written as JSON, and how packs are imported and exported. The
 * fixture builds the defaults, then the pronunciation list, then the dictionary, because each
 * later object is constructed from earlier ones. Tests change the dictionary through set, load or
 * importData and check it through fix and fixes, and where storage matters they read the files
 * themselves. An import also writes words into the shared pronunciation list, so the import tests
 * look at both stores.
 */
#include "textfix/game_dictionary.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "textfix/pronunciation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

// GoogleTest creates a new fixture object for each test, so the folder, the defaults and both
// lists start empty every time and no test depends on another having run.
class GameDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process and outlives the test; the next SetUp points
        // it at its own folder. It is set before the objects below are built, so that it already
        // holds while they are constructed.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());  // the log goes there
        m_defaults = std::make_unique<UserDefaults>(m_dir.path() + QStringLiteral("/defaults.json"));
        m_pronunciation = std::make_unique<Pronunciation>(*m_defaults, m_clock);
        // Only the path is handed over: the folder does not exist yet at this point. The
        // failed-write test relies on that when it puts a plain file at the same path.
        m_dictionary = std::make_unique<GameDictionary>(folder(), *m_pronunciation, m_clock);
    }
    QString folder() const { return m_dir.path() + QStringLiteral("/dictionary"); }
    // Reads what is on disk, past the dictionary's own memory. A file that cannot be opened gives
    // an empty array, the same as an empty file.
    QByteArray fileOf(const QString& profile) const
    {
        QFile file(m_dictionary->filePath(profile));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the dictionary goes first, then the list and the
    // defaults it was built from, and the folder is removed last. Keep this order when adding
    // members.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Pronunciation> m_pronunciation;
    std::unique_ptr<GameDictionary> m_dictionary;
};

TEST_F(GameDictionaryTest, KeysIgnoreCaseYoAndPunctuation)
{
    // Case, ё against е, and punctuation are levelled out, and the gap that punctuation leaves
    // shrinks to one space: "Ну, что ж... Пошли!" and "ну что ж пошли" share one key. A line of
    // punctuation alone has an empty key, which the dictionary does not accept for a fix.
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"Ну, что ж... Пошли!", "ну что ж пошли"},
        {"ну что ж пошли", "ну что ж пошли"},
        {"Ещё РАЗ", "еще раз"},
        {"...", ""},
        {"Cafe\u0301 2", "cafe\u0301 2"},  // a combining accent stays in its word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(GameDictionary::key(QString::fromUtf8(c.line)), QString::fromUtf8(c.key));
    }
}

TEST_F(GameDictionaryTest, AFixIsFoundForTheSameLineUnderItsLanguageOnly)
{
    GameDictionary& d = *m_dictionary;
    // The text is trimmed when it is set: the two leading spaces and the line break are gone in
    // the results expected below. Punctuation inside the text stays, since only the source line is
    // reduced to a key.
    d.set(QStringLiteral("Привет!"), QStringLiteral("ru"), QStringLiteral("  Здравствуй!\n"));
    d.set(QStringLiteral("Всё хорошо"), QStringLiteral("ru"), QStringLiteral("Нормально"));
    d.set(QStringLiteral("Еще раз"), QStringLiteral("ru"), QStringLiteral("Снова"));
    // The key has to match as a whole: "Привет, друг" becomes "привет друг" and does not find the
    // fix for "привет". The ё rows go both ways, stored with ё and asked with е, then the reverse.
    const struct {
        const char* line;
        const char* language;
        std::optional<QString> found;
    } cases[] = {
        {"привет", "ru", QStringLiteral("Здравствуй!")},
        {"ПРИВЕТ...", "ru", QStringLiteral("Здравствуй!")},
        {" Привет , ", "ru", QStringLiteral("Здравствуй!")},
        {"Привет, друг", "ru", std::nullopt},
        {"Привет!", "uk", std::nullopt},
        {"Все хорошо", "ru", QStringLiteral("Нормально")},
        {"Ещё раз", "ru", QStringLiteral("Снова")},
        {"!!!", "ru", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(d.fix(QString::fromUtf8(c.line), QString::fromUtf8(c.language)), c.found);
    }
}

TEST_F(GameDictionaryTest, SettingAgainReplacesAndABlankTextDeletes)
{
    GameDictionary& d = *m_dictionary;
    d.set(QStringLiteral("Привет!"), QStringLiteral("ru"), QStringLiteral("Один"));
    // Same key and same language as the line before, so this replaces that fix. The next call
    // differs in language only and makes a second entry, hence the size of 2.
    d.set(QStringLiteral("привет"), QStringLiteral("ru"), QStringLiteral("Два"));
    d.set(QStringLiteral("привет"), QStringLiteral("uk"), QStringLiteral("Вітаю"));
    ASSERT_EQ(d.fixes().size(), 2);
    EXPECT_EQ(d.fix(QStringLiteral("Привет"), QStringLiteral("ru")), QStringLiteral("Два"));
    // A replacement also takes over the new spelling of the source: "привет", no longer "Привет!".
    EXPECT_EQ(d.fixes()[1].source, QStringLiteral("привет"));

    // The three spaces trim down to nothing, and an empty text deletes the fix. The entry is found
    // by key, so the capitals do not matter, and the Ukrainian fix for the same word stays.
    d.set(QStringLiteral("ПРИВЕТ"), QStringLiteral("ru"), QStringLiteral("   "));
    EXPECT_EQ(d.fix(QStringLiteral("Привет"), QStringLiteral("ru")), std::nullopt);
    EXPECT_EQ(d.fixes().size(), 1);

    // Taken before the call so that the bytes can be compared afterwards: a source with an empty
    // key must change neither the file nor the list.
    const QByteArray before = fileOf(QStringLiteral("default"));
    d.set(QStringLiteral("..."), QStringLiteral("ru"), QStringLiteral("Пауза"));
    EXPECT_EQ(fileOf(QStringLiteral("default")), before);
    EXPECT_EQ(d.fixes().size(), 1);
}

TEST_F(GameDictionaryTest, EachProfileKeepsItsOwnFile)
{
    GameDictionary& d = *m_dictionary;
    // load chooses the profile that later calls to set write to, so it has to come before them.
    d.load(QStringLiteral("a1b2c3d4"));
    d.set(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("Здорово"));
    const QJsonArray stored = QJsonDocument::fromJson(fileOf(QStringLiteral("a1b2c3d4"))).array();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject fix = stored[0].toObject();
    EXPECT_EQ(fix.value(QStringLiteral("source")).toString(), QStringLiteral("Привет"));
    // A UUID in text form is 36 characters with its hyphens and without braces; QUuid's default
    // form with braces would be 38.
    EXPECT_EQ(fix.value(QStringLiteral("id")).toString().size(), 36);
    // FakeClock's wall time 1777914201 is this many seconds after 2001-01-01.
    EXPECT_DOUBLE_EQ(fix.value(QStringLiteral("date")).toDouble(), 1777914201.0 - 978307200.0);

    // Switching profile replaces the list in memory. The fix can come back after the second switch
    // only because set had already written it to the first profile's file.
    d.load(QStringLiteral("default"));
    EXPECT_TRUE(d.fixes().isEmpty());
    EXPECT_EQ(d.fix(QStringLiteral("Привет"), QStringLiteral("ru")), std::nullopt);
    d.load(QStringLiteral("a1b2c3d4"));
    EXPECT_EQ(d.fix(QStringLiteral("привет"), QStringLiteral("ru")), QStringLiteral("Здорово"));
}

TEST_F(GameDictionaryTest, AnUnreadableFileIsMovedAsideAndReported)
{
    // The first case is JSON cut short, the second parses but has no date, the third has a date
    // that is a string. Well-formed JSON is therefore not enough: a missing or mistyped field
    // makes the file count as unreadable too.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not json", "[{\"id\":"},
        {"missing key", R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","language":"ru","source":"a","text":"b"}])"},
        {"wrong type", R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","language":"ru","source":"a","text":"b","date":"x"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the file set aside in the round before; otherwise the count of exactly one
        // below would fail from the second round on.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        QFile file(m_dictionary->filePath(QStringLiteral("default")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        // This profile may already be loaded and, from the second round on, holds the fix set in
        // the round before. The empty list expected next shows that load drops what was in memory
        // even when the file cannot be read.
        m_dictionary->load(QStringLiteral("default"));
        EXPECT_TRUE(m_dictionary->fixes().isEmpty());
        EXPECT_FALSE(m_dictionary->problemText().isEmpty());
        // A set after the failed load stores a new list for the same profile. The unreadable bytes
        // have to survive that, which is why they are looked for only afterwards.
        m_dictionary->set(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("Здорово"));

        const QStringList aside = QDir(folder()).entryList({QStringLiteral("default.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(folder() + u'/' + aside[0]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
    }
}

TEST_F(GameDictionaryTest, AFailedWriteKeepsTheFixInMemoryAndSaysSo)
{
    // A plain file where the folder should be: nothing can be written into it.
    QFile blocker(folder());
    // Opening for writing creates the file, and that is all the blocker needs.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    m_dictionary->set(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("Здорово"));
    EXPECT_EQ(m_dictionary->fix(QStringLiteral("Привет"), QStringLiteral("ru")), QStringLiteral("Здорово"));
    EXPECT_FALSE(m_dictionary->problemText().isEmpty());
}

TEST_F(GameDictionaryTest, AProfileIdThatCannotNameAFileWritesNothing)
{
    // Joined to the folder path, this id would lead one level up, to escape.json beside the
    // dictionary folder, which is the path checked at the end. Fixes set under such an id still
    // work, but only in memory.
    m_dictionary->load(QStringLiteral("../escape"));
    m_dictionary->set(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("Здорово"));
    EXPECT_EQ(m_dictionary->fix(QStringLiteral("Привет"), QStringLiteral("ru")), QStringLiteral("Здорово"));
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/escape.json")));
}

// Builds the bytes of a valid pack with two words and two fixes, then changes it at the top level
// only. An override replaces the whole value of its key, so passing "fixes" swaps the entire
// array. Keys in drop are removed last and win over an override of the same name.
QByteArray pack(const QJsonObject& overrides, const QStringList& drop = {})
{
    QJsonObject p{
        {QStringLiteral("app"), QStringLiteral("TOLVERAMIN")},
        {QStringLiteral("kind"), QStringLiteral("dictionary")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("game"), QStringLiteral("Ведьмак")},
        {QStringLiteral("pronunciation"), QJsonArray{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
                        {QStringLiteral("from"), QStringLiteral("Геральт")},
                        {QStringLiteral("to"), QStringLiteral("Г+еральт")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("7F9619FF-8B86-D011-B42D-00C04FC964FF")},
                        {QStringLiteral("from"), QStringLiteral("Цири")},
                        {QStringLiteral("to"), QStringLiteral("Ц+ири")}}}},
        {QStringLiteral("fixes"), QJsonArray{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("8F9619FF-8B86-D011-B42D-00C04FC964FF")},
                        {QStringLiteral("language"), QStringLiteral("ru")},
                        {QStringLiteral("source"), QStringLiteral("Зараза!")},
                        {QStringLiteral("text"), QStringLiteral("Зараза.")},
                        {QStringLiteral("date"), 700000000.5}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("9F9619FF-8B86-D011-B42D-00C04FC964FF")},
                        {QStringLiteral("language"), QStringLiteral("ru")},
                        {QStringLiteral("source"), QStringLiteral("...")},
                        {QStringLiteral("text"), QStringLiteral("Пропуск")},
                        {QStringLiteral("date"), 700000000}}}},
    };
    for (auto it = overrides.begin(); it != overrides.end(); ++it) p.insert(it.key(), it.value());
    for (const QString& key : drop) p.remove(key);
    return QJsonDocument(p).toJson();
}

TEST_F(GameDictionaryTest, APackThatIsNotOursIsRefusedAndChangesNothing)
{
    // One fix is stored beforehand so that a refused pack that cleared or extended the list would
    // show up in the count.
    m_dictionary->set(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("Здорово"));
    // Apart from the first case, each pack still carries its two valid words. The empty
    // pronunciation list checked below therefore means that the whole pack is examined before any
    // word of it is stored, even when the fault sits in a fix.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"not json", "{"},
        {"other app", pack({{QStringLiteral("app"), QStringLiteral("Other")}})},
        {"other kind", pack({{QStringLiteral("kind"), QStringLiteral("characters")}})},
        {"no version", pack({}, {QStringLiteral("version")})},
        {"no game", pack({}, {QStringLiteral("game")})},
        {"a fix without text", pack({{QStringLiteral("fixes"), QJsonArray{QJsonObject{
                                       {QStringLiteral("id"), QStringLiteral("8F9619FF-8B86-D011-B42D-00C04FC964FF")},
                                       {QStringLiteral("language"), QStringLiteral("ru")},
                                       {QStringLiteral("source"), QStringLiteral("a")},
                                       {QStringLiteral("date"), 1}}}}})},
        // A date after 2262 (or before 1677) is beyond the clock: no real fix has one.
        {"a date the clock cannot hold", pack({{QStringLiteral("fixes"), QJsonArray{QJsonObject{
                                       {QStringLiteral("id"), QStringLiteral("8F9619FF-8B86-D011-B42D-00C04FC964FF")},
                                       {QStringLiteral("language"), QStringLiteral("ru")},
                                       {QStringLiteral("source"), QStringLiteral("a")},
                                       {QStringLiteral("text"), QStringLiteral("b")},
                                       {QStringLiteral("date"), 1e13}}}}})},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto result = m_dictionary->importData(c.bytes);
        ASSERT_FALSE(result.ok());
        // The user sees the same message whatever the reason for the refusal.
        EXPECT_EQ(result.failure().userText, GameDictionary::notDictionaryText());
        EXPECT_EQ(m_dictionary->fixes().size(), 1);
        EXPECT_TRUE(m_pronunciation->entries().isEmpty());
    }
    // A version has to be present, but a number other than 1 is no reason to refuse the pack.
    EXPECT_TRUE(m_dictionary->importData(pack({{QStringLiteral("version"), 7}})).ok());
}

TEST_F(GameDictionaryTest, ImportingTwiceKeepsOneEntryPerLineAndCountsThePack)
{
    // Shares its key with "Зараза!" in the pack, so the first round already replaces it. "Лютик"
    // below is not in the pack and has to survive both rounds.
    m_dictionary->set(QStringLiteral("зараза"), QStringLiteral("ru"), QStringLiteral("Старое"));
    m_pronunciation->add(QStringLiteral("Лютик"), QStringLiteral("Л+ютик"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto result = m_dictionary->importData(pack({}));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->game, QStringLiteral("Ведьмак"));
        EXPECT_EQ(result->words, 2);
        EXPECT_EQ(result->lines, 2);  // the skipped punctuation-only fix counts too
        // The first round adds both words and replaces the old fix; the second replaces all
        // three. The punctuation-only line is left out both times.
        EXPECT_EQ(result->added, round == 0 ? 2 : 0);
        EXPECT_EQ(result->replaced, round == 0 ? 1 : 3);
        // Added, replaced and skipped together make up words plus lines: 2 + 1 + 1 in the first
        // round and 0 + 3 + 1 in the second, both 4.
        EXPECT_EQ(result->skipped, 1);
        ASSERT_EQ(m_dictionary->fixes().size(), 1);
        EXPECT_EQ(m_dictionary->fix(QStringLiteral("Зараза"), QStringLiteral("ru")), QStringLiteral("Зараза."));
        ASSERT_EQ(m_pronunciation->entries().size(), 3);
        // Imported words stand before the user's own and keep the order of the pack, in the second
        // round as well as the first.
        EXPECT_EQ(m_pronunciation->entries()[0].from, QStringLiteral("Геральт"));
        EXPECT_EQ(m_pronunciation->entries()[1].from, QStringLiteral("Цири"));
        EXPECT_EQ(m_pronunciation->entries()[2].from, QStringLiteral("Лютик"));
    }
}

TEST_F(GameDictionaryTest, AnExportedPackImportsBackWithSortedKeys)
{
    m_pronunciation->add(QStringLiteral("Геральт"), QStringLiteral("Г+еральт"));
    m_dictionary->set(QStringLiteral("Зараза!"), QStringLiteral("ru"), QStringLiteral("Зараза."));
    const auto exported = m_dictionary->exportData(QStringLiteral("Ведьмак"));
    ASSERT_TRUE(exported.ok());
    const QByteArray& bytes = *exported;
    EXPECT_TRUE(bytes.contains('\n'));  // indented
    const QList<QByteArray> keys{"\"app\"", "\"fixes\"", "\"game\"", "\"kind\"", "\"pronunciation\"", "\"version\""};
    // Starting at -1 lets the first key stand anywhere, while a missing key still fails: indexOf
    // then returns -1, which is never greater than last.
    qsizetype last = -1;
    for (const QByteArray& key : keys) {
        // The line break and exactly two spaces before the quote pick out top-level keys, since
        // nested ones are indented further.
        const qsizetype at = bytes.indexOf("\n  " + key);
        EXPECT_GT(at, last) << key.constData();
        last = at;
    }
    // "fixes" comes before "pronunciation", so the first "id" in the bytes is the one inside the
    // fix.
    EXPECT_LT(bytes.indexOf("\"date\""), bytes.indexOf("\"id\""));  // inside a fix too

    // Moves to another profile, where the fix was not set, so that the lookup below can succeed
    // only through the import.
    m_dictionary->load(QStringLiteral("b2c3d4e5"));
    const auto imported = m_dictionary->importData(bytes);
    ASSERT_TRUE(imported.ok());
    EXPECT_EQ(m_dictionary->fix(QStringLiteral("зараза"), QStringLiteral("ru")), QStringLiteral("Зараза."));
}

}  // namespace
}  // namespace tolveramin
