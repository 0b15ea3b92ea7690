// The game profiles bar over a real character library and a local engine folder of its own:
// the games listed, a new, renamed and deleted game, the characters file saved, and a file
// loaded only after its voices were shown, with the bar's messages for each outcome.
#include "ui/characters/hero_profile_bar_model.h"

#include "core/user_defaults.h"
#include "features/ui_locale.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_custom_voice_engine.h"
#include "speakers/character_exchange.h"
#include "speakers/character_library.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

// Bytes that begin like a WAV file, with a zero size field and any body after the 16-byte header.
// The body is not real sound; it just tells one test voice from another.
QByteArray wav(const QByteArray& body) { return QByteArray("RIFF") + QByteArray(4, '\0') + "WAVEfmt " + body; }

// The bar works on a real library and a fake engine through plain pointers, so both are created
// before it in SetUp and, being declared earlier, destroyed after it.
class HeroProfileBarModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());  // the log goes there
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        m_engine = std::make_unique<FakeCustomVoiceEngine>(m_dir.filePath(u"engine"_s));
        m_library = makeLibrary(u"data"_s);
        // The last part tells the bar which folder to propose for an export, which the suggested
        // file is checked against.
        m_bar = std::make_unique<HeroProfileBarModel>(
            HeroProfileBarModel::Parts{m_library.get(), m_engine.get(), [this] { return m_dir.path(); }});
    }
    // A second library made with another folder stands for another installation: it has its own
    // characters but shares the defaults and the clock with the first.
    std::unique_ptr<CharacterLibrary> makeLibrary(const QString& folder)
    {
        CharacterLibrary::Options options;
        options.defaults = m_defaults.get();
        options.clock = &m_clock;
        options.dataFolder = m_dir.filePath(folder);
        return std::make_unique<CharacterLibrary>(options);
    }
    // Names in the order the bar lists them: the default game first, then the others as they were
    // created.
    QStringList names() const
    {
        QStringList out;
        for (const QVariant& p : m_bar->profiles()) out << p.toMap().value(u"name"_s).toString();
        return out;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // Returns nothing because ASSERT_TRUE works only in functions without a result.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file reads as empty bytes, which then parse to an empty JSON object and fail the
    // comparisons.
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits for the import's task, which suspends at each voice.
    void waitIdle() const
    {
        // Up to 200 rounds of at most 20 ms bound the wait to about four seconds. Running out is
        // not reported here; the expectations after the call fail instead.
        for (int i = 0; i < 200 && m_bar->busy(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<FakeCustomVoiceEngine> m_engine;
    std::unique_ptr<CharacterLibrary> m_library;
    std::unique_ptr<HeroProfileBarModel> m_bar;
};

TEST_F(HeroProfileBarModelTest, NewGamesGetUniqueNamesBecomeCurrentAndOnlyTheyCanBeDeleted)
{
    ASSERT_EQ(names(), QStringList{u"Основная"_s});
    EXPECT_TRUE(m_bar->profiles().at(0).toMap().value(u"current"_s).toBool());
    EXPECT_FALSE(m_bar->canDelete());
    // Put into the default game so that its return can be seen after the deletion below.
    m_library->registerSpeaker(u"Борис"_s, Gender::Male);

    m_bar->createGame(u"  \n "_s);  // a blank answer does nothing
    EXPECT_EQ(names().size(), 1);
    // The surrounding spaces are trimmed, as the list below shows.
    m_bar->createGame(u" Порт Ройал "_s);
    // Names are compared without regard to case, so this one counts as taken and gets " (2)",
    // while keeping the letters as typed.
    m_bar->createGame(u"порт ройал"_s);
    EXPECT_EQ(names(), (QStringList{u"Основная"_s, u"Порт Ройал"_s, u"порт ройал (2)"_s}));
    EXPECT_EQ(m_bar->profileName(), u"порт ройал (2)"_s);
    // A new game becomes current at once and starts empty; Борис stays behind in the default one.
    EXPECT_TRUE(m_library->characters().isEmpty());
    EXPECT_TRUE(m_bar->canDelete());
    EXPECT_EQ(m_bar->deleteQuestion(), u"Удалить игру «порт ройал (2)»?"_s);

    m_bar->rename(u"   "_s);
    EXPECT_EQ(m_bar->profileName(), u"порт ройал (2)"_s);
    // A line break at the end is trimmed just like spaces.
    m_bar->rename(u"Гавань\n"_s);
    EXPECT_EQ(m_bar->profileName(), u"Гавань"_s);

    // Taken before the deletion, because afterwards profileID() is that of the default game and
    // would lead to a different file.
    const QString file = m_library->url(m_library->profileID());
    // Without this check the later absence of the file would prove nothing.
    ASSERT_TRUE(QFile::exists(file));
    m_bar->deleteCurrent();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(m_library->profileID(), u"default"_s);
    EXPECT_EQ(m_library->characters().size(), 1);  // the default game's characters again
    m_bar->deleteCurrent();                        // the default game stays
    EXPECT_EQ(names(), (QStringList{u"Основная"_s, u"Порт Ройал"_s}));
    // Switching goes by id, not by name; index 1 is the game created first after the default one.
    m_bar->switchTo(m_bar->profiles().at(1).toMap().value(u"id"_s).toString());
    EXPECT_EQ(m_bar->profileName(), u"Порт Ройал"_s);
}

TEST_F(HeroProfileBarModelTest, AnExportIsNamedAfterTheGameAndReportsItsFileOrWhyItFailed)
{
    m_bar->createGame(u"Порт"_s);
    EXPECT_EQ(m_bar->suggestedFileName(), u"Герои — Порт.tolveramin.json"_s);
    EXPECT_EQ(m_bar->suggestedFile(), QUrl::fromLocalFile(path(u"Герои — Порт.tolveramin.json"_s)));
    // An empty address is what a dismissed dialog leaves: nothing is written and no message
    // appears.
    m_bar->exportTo(QUrl());  // cancelled
    EXPECT_TRUE(m_bar->message().isEmpty());
    m_bar->exportTo(url(u"out.tolveramin.json"_s));
    EXPECT_EQ(m_bar->message(), u"Сохранено: out.tolveramin.json"_s);
    // Parsed as plain JSON rather than by the program's own decoder, so the field names in the
    // file are checked as well.
    const QJsonObject file = QJsonDocument::fromJson(read(u"out.tolveramin.json"_s)).object();
    EXPECT_EQ(file.value(u"game"_s), u"Порт"_s);
    EXPECT_EQ(file.value(u"characters"_s).toArray().size(), 0);
    EXPECT_EQ(file.value(u"voices"_s).toArray().size(), 0);

    // Missing folders are not created on export; the message gives the reason.
    m_bar->exportTo(url(u"no/such/folder/out.json"_s));
    EXPECT_EQ(m_bar->message(), u"Не удалось сохранить: файл не записан — проверьте папку и место на диске"_s);
    // A slash in a game's name does not make the proposal a path.
    m_bar->rename(u"AC/DC"_s);
    // The slash turns into a hyphen, so "AC/DC" is proposed as "AC-DC" and stays a single file
    // name.
    EXPECT_EQ(m_bar->suggestedFileName(), u"Герои — AC-DC.tolveramin.json"_s);
}

TEST_F(HeroProfileBarModelTest, AFileOfAnotherKindSaysSoAndChangesNothing)
{
    // Three ways to be no characters file: the right header with other content, a characters list
    // with an unusable record, and text that is not JSON. All must end in the same message without
    // a pending import.
    const struct {
        const char* name;
        QByteArray bytes;
        bool message;
    } rows[] = {
        {"dictionary.json", R"({"app":"TOLVERAMIN","version":1,"entries":[]})", true},
        {"broken.json", R"({"app":"TOLVERAMIN","version":1,"game":"X","characters":[{"id":"nope"}],"voices":[]})", true},
        {"text.json", "not json at all", true},
    };
    for (const auto& r : rows) {
        write(QString::fromUtf8(r.name), r.bytes);
        m_bar->importFrom(url(QString::fromUtf8(r.name)));
        EXPECT_EQ(m_bar->message(), u"Это не файл героев TOLVERAMIN: файл повреждён или создан не TOLVERAMIN"_s) << r.name;
        EXPECT_FALSE(m_bar->importPending());
    }
    // A file that cannot be read at all is passed over in silence.
    m_bar->importFrom(url(u"missing.json"_s));
    EXPECT_EQ(m_bar->message(), u"Это не файл героев TOLVERAMIN: файл повреждён или создан не TOLVERAMIN"_s);
    // Neither a game nor a voice may be left behind by a refused file.
    EXPECT_EQ(names(), QStringList{u"Основная"_s});
    EXPECT_TRUE(m_engine->imported.isEmpty());
}

TEST_F(HeroProfileBarModelTest, AnImportShowsItsVoicesFirstThenAddsThemAndTheGameUnderAUniqueName)
{
    // A game with a hero using an own voice, exported from another data folder.
    m_engine->addVoice(u"custom_a1"_s, u"male"_s, u"Бас"_s, wav("aye"), true);
    {
        auto other = makeLibrary(u"other"_s);
        GameCharacter boris = other->registerSpeaker(u"Борис"_s, Gender::Male);
        // The hero must use the voice before the export, since the summary below expects one own
        // voice in the file.
        other->setVoice(u"custom_a1"_s, u"local.ru"_s, boris.id, true);
        // The export takes the engine's folder to find the voice there, so it has to run before
        // the voice list is removed below.
        write(u"heroes.tolveramin.json"_s, other->exportData(m_engine->base()));
    }
    // This installation's engine lacks the voice.
    QFile::remove(m_engine->base() + u"/voices/ru/voices.json"_s);
    const qsizetype before = names().size();

    QSignalSpy pending(m_bar.get(), &HeroProfileBarModel::importPendingChanged);
    m_bar->importFrom(url(u"heroes.tolveramin.json"_s));
    ASSERT_TRUE(m_bar->importPending());
    EXPECT_EQ(m_bar->importSummary(), u"Игра «Основная»: героев 1, своих голосов 1"_s);
    EXPECT_EQ(m_bar->importVoices(), QStringList{u"Бас (custom_a1)"_s});
    // Reading the file only prepares the import; games and engine stay untouched until it is
    // confirmed.
    EXPECT_EQ(names().size(), before);  // nothing added yet
    EXPECT_TRUE(m_engine->imported.isEmpty());

    m_bar->cancelImport();
    EXPECT_FALSE(m_bar->importPending());
    EXPECT_EQ(names().size(), before);

    m_bar->importFrom(url(u"heroes.tolveramin.json"_s));
    m_bar->confirmImport();
    // Confirming ends the question at once, while the voices are still being added by the task.
    // The result can therefore be checked only after waitIdle().
    EXPECT_FALSE(m_bar->importPending());
    waitIdle();
    EXPECT_EQ(m_engine->imported, QStringList{u"custom_a1"_s});
    // The default game is already called "Основная", so the imported one gets the suffix.
    EXPECT_EQ(m_bar->message(), u"Добавлена игра «Основная (2)»: героев 1, своих голосов 1"_s);
    EXPECT_EQ(m_bar->profileName(), u"Основная (2)"_s);
    ASSERT_EQ(m_library->characters().size(), 1);
    // The hero keeps the voice under the same slot and id as in the installation it came from.
    EXPECT_EQ(m_library->characters().at(0).voice(u"local.ru"_s), u"custom_a1"_s);
    // Two imports, one cancel and one confirm each change the pending state once.
    EXPECT_EQ(pending.count(), 4);
}

TEST_F(HeroProfileBarModelTest, VoicesTheEngineDidNotTakeAreSaidWithWhyInBothLanguages)
{
    // Built by hand to hold two voices and no characters, which is why each message below counts
    // zero heroes.
    ExportFile file;
    file.game = u"Порт"_s;
    file.voices = {{u"custom_a1"_s, u"male"_s, u"А"_s, {}, std::nullopt, wav("a")},
                   {u"custom_b1"_s, u"female"_s, u"Б"_s, {}, std::nullopt, wav("b")}};
    write(u"port.tolveramin.json"_s, encodeExportFile(file));
    // The rows build on each other and cannot be reordered: every pass adds one more game, hence
    // "(2)" to "(4)". In the third pass custom_a1 is taken and custom_b1 refused, giving one added
    // and one not. In the fourth nothing is refused, and only custom_b1 is new.
    const struct {
        UILocale::Language language;
        QString refusal;  // what the engine said, in Russian
        QSet<QString> refused;
        QString message;
    } rows[] = {
        {UILocale::Russian, u"Локальный движок не запустился."_s, {u"custom_a1"_s, u"custom_b1"_s},
         u"Добавлена игра «Порт»: героев 0, своих голосов 0. Не добавлено своих голосов 2: Локальный движок не запустился."_s},
        {UILocale::Ukrainian, u"Локальный движок не запустился."_s, {u"custom_a1"_s, u"custom_b1"_s},
         u"Додано гру «Порт (2)»: героїв 0, власних голосів 0. Не додано власних голосів 2: Локальний рушій не запустився."_s},
        {UILocale::Ukrainian, u"Не удалось добавить голос: bad wav"_s, {u"custom_b1"_s},
         u"Додано гру «Порт (3)»: героїв 0, власних голосів 1. Не додано власних голосів 1: Не вдалося додати голос: bad wav"_s},
        // Every voice taken (the first was there already): the line only counts them.
        {UILocale::Russian, {}, {}, u"Добавлена игра «Порт (4)»: героев 0, своих голосов 1"_s},
    };
    for (const auto& r : rows) {
        UILocale::shared().setLanguage(r.language);
        m_engine->refuse = r.refused;
        // The engine speaks Russian; the bar translates a phrase it knows and leaves a foreign
        // tail such as "bad wav" as it is.
        m_engine->refusal = r.refusal;
        m_bar->importFrom(url(u"port.tolveramin.json"_s));
        m_bar->confirmImport();
        waitIdle();
        EXPECT_EQ(m_bar->message(), r.message);
    }
    // The language is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    UILocale::shared().setLanguage(UILocale::Russian);
}

}  // namespace
}  // namespace tolveramin
