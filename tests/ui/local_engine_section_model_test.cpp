// The local engine's block of the voices tab over a real engine whose installed parts are
// dictionary files in a temporary espeak-ng folder; the server is a shell stand-in answered by
// a loopback fake, as in the engine's own tests.
#include "ui/voices/local_engine_section_model.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_http_server.h"
#include "fakes/temporary_voice_settings.h"
#include "localtts/local_voice_engine.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Kind = LocalEngineStatus::Kind;

const char* kStays = "#!/bin/sh\nexec sleep 600\n";

class LocalEngineSectionModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(u"espeak"_s));
        program = dir.filePath(u"voiced"_s);
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStays);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void installDictionaries(const QStringList& languages)
    {
        for (const QString& lang : languages) {
            QFile f(dir.filePath(u"espeak/%1_dict"_s.arg(lang)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    // `pinned`: the pack's digests are real ones (here: made up, but not placeholders).
    std::unique_ptr<LocalVoiceEngine> makeEngine(bool pinned, const QString& voicesScript = {})
    {
        LocalVoiceEngine::Options options;
        options.paths.base = dir.filePath(u"LocalTTS"_s);
        options.paths.program = program;
        options.paths.espeakData = dir.filePath(u"espeak"_s);
        options.paths.recognitionModel = dir.filePath(u"none"_s);
        options.pause = [this](double seconds) -> QCoro::Task<void> {
            clock.advance(seconds);
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        };
        options.choosePort = [this] { return int(server.port()); };
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        options.voicesScript = voicesScript;
        if (pinned) {
            options.requirements = QStringList{u"numpy==2.2.1 --hash=sha256:"_s + QString(64, u'a')};
            options.installEnvironment.insert(u"TOLVERAMIN_PACK_MANIFEST"_s, dir.filePath(u"manifest"_s));
        }
        return std::make_unique<LocalVoiceEngine>(options);
    }

    LocalEngineSectionModel::Parts parts(LocalVoiceEngine& engine)
    {
        LocalEngineSectionModel::Parts p;
        p.engine = &engine;
        p.settings = &temp.settings;
        p.loadVoices = [this]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        };
        return p;
    }

    static QStringList keys(const QVariantList& options)
    {
        QStringList out;
        for (const QVariant& o : options) out << o.toMap().value(u"key"_s).toString();
        return out;
    }

    QTemporaryDir dir;
    QString program;
    FakeClock clock;
    FakeHttpServer server;
    TemporaryVoiceSettings temp;
    int reloads = 0;
};

// What the chooser offers and what its button says, by what is on disk and what is ticked;
// a variant already on disk never counts, and the libraries count only before the first install.
TEST_F(LocalEngineSectionModelTest, ChooserOffersOnlyMissingPacksAndSumsTheirSizes)
{
    struct Case {
        const char* name;
        QStringList onDisk;
        QStringList toggles;
        QStringList options;
        QString title;
        bool spaceNote;
    };
    const QList<Case> cases{
        {"nothing installed", {}, {}, {"fast", "clean", "ukrainian"}, u"Скачать навсегда (~4,8 ГБ)"_s, true},
        {"no Russian variant", {}, {"fast"}, {"fast", "clean", "ukrainian"}, u"Скачать навсегда (~2,6 ГБ)"_s, false},
        {"nothing ticked", {}, {"fast", "ukrainian"}, {"fast", "clean", "ukrainian"}, u"Выберите, что скачать"_s, false},
        {"everything ticked", {}, {"clean"}, {"fast", "clean", "ukrainian"}, u"Скачать навсегда (~7,7 ГБ)"_s, true},
        {"only Ukrainian on disk", {"uk"}, {}, {"fast", "clean"}, u"Скачать навсегда (~2,2 ГБ)"_s, true},
        {"Russian on disk", {"ru"}, {}, {"ukrainian"}, u"Скачать навсегда (~1,2 ГБ)"_s, false},
        {"Russian on disk, a stale tick", {"ru"}, {"fast"}, {"ukrainian"}, u"Скачать навсегда (~1,2 ГБ)"_s, false},
        {"everything on disk", {"ru", "uk"}, {}, {}, u"Выберите, что скачать"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& lang : {u"ru"_s, u"uk"_s}) QFile::remove(dir.filePath(u"espeak/%1_dict"_s.arg(lang)));
        installDictionaries(c.onDisk);
        auto engine = makeEngine(true);
        LocalEngineSectionModel section(parts(*engine));
        section.shown();
        for (const QString& key : c.toggles) section.toggleOption(key);
        EXPECT_EQ(keys(section.options()), c.options);
        EXPECT_EQ(section.downloadTitle(), c.title);
        EXPECT_EQ(section.downloadEnabled(), c.title != u"Выберите, что скачать"_s);
        EXPECT_EQ(section.spaceNoteShown(), c.spaceNote);
        EXPECT_TRUE(section.unpinnedNote().isEmpty());
        EXPECT_EQ(section.form(), c.onDisk.isEmpty() ? u"notInstalled"_s : u"installed"_s);
        // Without the optional voice pack there is always something left to fetch.
        EXPECT_TRUE(section.moreButtonShown());
    }
    // Every dictionary and the voice pack on disk: nothing is offered any more.
    QDir().mkpath(dir.filePath(u"LocalTTS/venv/bin"_s));
    QFile python(dir.filePath(u"LocalTTS/venv/bin/python"_s));
    ASSERT_TRUE(python.open(QIODevice::WriteOnly));
    python.close();
    python.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    auto engine = makeEngine(true);
    ASSERT_TRUE(engine->hasPack());
    LocalEngineSectionModel section(parts(*engine));
    EXPECT_FALSE(section.moreButtonShown());
}

// With placeholder digests the download could only end in the checksum message: the chooser
// says so and its button does nothing.
TEST_F(LocalEngineSectionModelTest, PlaceholderDigestsStopTheDownloadAndSaySo)
{
    auto engine = makeEngine(false, u"sleep 600"_s);
    EXPECT_FALSE(engine->packPinned());
    LocalEngineSectionModel section(parts(*engine));
    section.shown();
    EXPECT_EQ(section.downloadTitle(), u"Скачать навсегда (~4,8 ГБ)"_s);
    EXPECT_FALSE(section.downloadEnabled());
    EXPECT_TRUE(section.unpinnedNote().contains(u"заглушки"_s)) << section.unpinnedNote().toStdString();
    section.download();
    EXPECT_FALSE(engine->isInstalling());
    // The program's own installer carries placeholders too.
    EXPECT_FALSE(LocalVoiceEngine(LocalVoiceEngine::Options{}).packPinned());
}

// A pinned pack downloads: the section turns to the installing form; "Отменить" ends the
// installer, and an install that left nothing installed neither starts the engine nor
// reloads the voices.
TEST_F(LocalEngineSectionModelTest, DownloadShowsTheInstallerAndCancelEndsIt)
{
    auto engine = makeEngine(true, u"echo 'STEP: Качаю…'; exec sleep 600"_s);
    LocalEngineSectionModel section(parts(*engine));
    section.shown();
    section.cancelInstall();  // nothing runs: nothing happens
    ASSERT_TRUE(section.downloadEnabled());
    section.download();
    EXPECT_EQ(section.form(), u"installing"_s);
    section.cancelInstall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isInstalling(); }, 30000));
    EXPECT_EQ(section.form(), u"notInstalled"_s);
    EXPECT_FALSE(section.installError().isEmpty());
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(engine->status().kind, Kind::NotInstalled);
}

// The status row by the engine's state: a ready engine lists what it loaded, a failed one shows
// its own message and the restart.
TEST_F(LocalEngineSectionModelTest, StatusRowFollowsTheEngine)
{
    installDictionaries({u"ru"_s, u"uk"_s});
    struct Case {
        QByteArray health;
        QString text;
    };
    for (const Case& c : {Case{R"({"ru":true,"uk":false,"mt":false,"done":true})", u"Готово · RU"_s},
                          Case{R"({"ru":true,"uk":true,"mt":true,"done":true})", u"Готово · RU · UA · перевод"_s},
                          Case{R"({"ru":false,"uk":true,"mt":true,"done":true})", u"Готово · UA · перевод"_s}}) {
        SCOPED_TRACE(c.text.toStdString());
        server.answer("GET", u"/health"_s, FakeHttpAnswer::json(c.health));
        auto engine = makeEngine(true);
        LocalEngineSectionModel section(parts(*engine));
        EXPECT_EQ(section.statusText(), u"Остановлено"_s);
        EXPECT_EQ(section.statusIcon(), u"pause.circle"_s);
        // Shown while stopped: the engine starts at the settings' quality.
        section.shown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->status().kind == Kind::Ready; }, 30000));
        EXPECT_EQ(engine->runningQuality(), temp.settings.localQuality());
        EXPECT_EQ(section.statusText(), c.text);
        EXPECT_EQ(section.statusTone(), u"good"_s);
        EXPECT_FALSE(section.restartShown());
        engine->endProcessesNow();
    }

    // A server program that is not there: the engine fails with its message.
    program = dir.filePath(u"missing"_s);
    auto engine = makeEngine(true);
    LocalEngineSectionModel section(parts(*engine));
    section.shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->status().kind == Kind::Failed; }, 30000));
    EXPECT_EQ(section.statusText(), engine->status().message);
    EXPECT_EQ(section.statusIcon(), u"exclamationmark.triangle.fill"_s);
    EXPECT_TRUE(section.restartShown());
}

// Only the two Russian models on disk show the model choice; the choice writes the setting,
// and anything else is ignored.
TEST_F(LocalEngineSectionModelTest, ModelChoiceWritesTheSetting)
{
    installDictionaries({u"ru"_s});
    auto engine = makeEngine(true);
    LocalEngineSectionModel section(parts(*engine));
    EXPECT_TRUE(section.qualityShown());
    section.setQuality(u"8bit"_s);
    EXPECT_EQ(temp.settings.localQuality(), u"8bit"_s);
    section.setQuality(u"16bit"_s);
    EXPECT_EQ(temp.settings.localQuality(), u"8bit"_s);
    // "Докачать" flips to "Скрыть" and back; a shown section starts closed.
    EXPECT_EQ(section.moreButtonTitle(), u"Докачать"_s);
    section.toggleMore();
    EXPECT_TRUE(section.showMore());
    EXPECT_EQ(section.moreButtonTitle(), u"Скрыть"_s);
    section.shown();
    EXPECT_FALSE(section.showMore());
}

// The self-check's rows keep the engine's titles and get their icons by outcome; with nothing
// installed there is the one row that says so.
TEST_F(LocalEngineSectionModelTest, SelfCheckRowsOfAnEngineNotInstalled)
{
    auto engine = makeEngine(true);
    LocalEngineSectionModel section(parts(*engine));
    section.runCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.checking(); }, 30000));
    const QVariantList rows = section.checkRows();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap row = rows.first().toMap();
    EXPECT_EQ(row.value(u"title"_s).toString(), u"Движок на компьютере"_s);
    EXPECT_EQ(row.value(u"detail"_s).toString(), u"Локальные голоса не скачаны"_s);
    EXPECT_EQ(row.value(u"icon"_s).toString(), u"minus.circle"_s);
    EXPECT_EQ(row.value(u"tone"_s).toString(), u"none"_s);
    EXPECT_EQ(section.checkHeader(), u"Проверка: каждая модель делает свою работу по-настоящему"_s);
    section.shown();
    EXPECT_TRUE(section.checkRows().isEmpty());
}

}  // namespace
}  // namespace tolveramin
