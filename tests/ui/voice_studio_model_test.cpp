// The voice studio over the real tolveramin-voiced and a real character library: the design
// instruction, a design that speaks its sample, giving a voice to heroes, and a delete that
// takes the voice from the server's catalogue and from every game profile.
#include "ui/studio/voice_studio_model.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/temporary_voice_settings.h"
#include "localtts/local_voice_engine.h"
#include "speakers/character_library.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The traits go in as a QSet, which keeps no order, so the order in the sentence has to come from
// the model. The second case puts Весёлый and Глубокий in, and the text has "deep" before
// "cheerful, playful". Gender::Unknown is worded as male, and the details are placed between the
// age sentence and the closing one exactly as given, with no full stop added after them.
TEST(VoiceStudioModel, TheInstructionListsTraitsInTableOrderWhateverTheTaps)
{
    struct Case {
        QSet<QString> traits;
        Gender gender;
        // An index into the model's age steps and not years: 0 gives around 22, 1 gives 35 and 3
        // gives 68.
        int age;
        QString details;
        QString instruction;
    };
    const QList<Case> cases{
        {{}, Gender::Male, 1, {}, u"A male voice, around 35 years old. Natural native Russian speaker, cinematic game dubbing."_s},
        {{u"Весёлый"_s, u"Глубокий"_s}, Gender::Female, 0, {},
         u"A deep, cheerful, playful female voice, around 22 years old. Natural native Russian speaker, cinematic game dubbing."_s},
        {{u"Хриплый"_s}, Gender::Unknown, 3, u"with a slight accent"_s,
         u"A husky, raspy male voice, around 68 years old. with a slight accent Natural native Russian speaker, cinematic game dubbing."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoiceStudioModel::instruction(c.traits, c.gender, c.age, c.details), c.instruction);
}

// The studio gets raw pointers to the engine, the settings and the library, so these are declared
// before it and outlive it. The three callbacks write into spoken, translated and reloads, through
// which a test sees what the studio asked of the rest of the program.
class VoiceStudioServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the engine and the library are constructed, so that whatever looks up the
        // user's data folder finds the temporary one.
        qputenv("XDG_DATA_HOME", dir.filePath(u"xdg"_s).toUtf8());
        LocalVoiceEngine::Options options;
        options.paths.base = dir.filePath(u"LocalTTS"_s);
        options.paths.program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
        // Each setting the engine asks for through this callback gets the fallback the engine
        // passed in, so the run does not depend on the machine's configuration.
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        engine = std::make_unique<LocalVoiceEngine>(options);
        // A skip here leaves library and studio null. GoogleTest then passes over the test body
        // but still runs TearDown, which has to cope with that.
        if (!engine->isInstalled()) GTEST_SKIP() << "espeak-ng's data is not installed";
        CharacterLibrary::Options libraryOptions;
        libraryOptions.defaults = &temp.defaults;
        libraryOptions.clock = &clock;
        libraryOptions.dataFolder = dir.filePath(u"data"_s);
        library = std::make_unique<CharacterLibrary>(libraryOptions);
        temp.settings.setProvider(VoiceProvider::Local);
        // Off at the start so that the test can see give() turn it on.
        temp.settings.setUniqueVoices(false);
        VoiceStudioModel::Parts parts;
        parts.engine = engine.get();
        parts.settings = &temp.settings;
        parts.library = library.get();
        parts.speak = [this](const LocalVoice& voice) { spoken << voice.id; };
        // The text is taken by value because a coroutine may outlive the caller's argument. The
        // answer is the same for any input, so what the studio sent is checked through translated.
        parts.toEnglish = [this](QString text) -> QCoro::Task<QString> {
            translated << text;
            co_return u"calm and slow"_s;
        };
        parts.loadVoices = [this]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        };
        studio = std::make_unique<VoiceStudioModel>(std::move(parts));
    }
    void TearDown() override
    {
        // The studio goes first because it holds a raw pointer to the engine. Only then are the
        // engine's processes ended.
        studio.reset();
        if (engine) engine->endProcessesNow();
    }

    QStringList voiceIds() const
    {
        QStringList out;
        for (const QVariant& v : studio->voices()) out << v.toMap().value(u"id"_s).toString();
        return out;
    }
    // An empty string means that no row has this id. A listed voice without heroes has a text of
    // its own, "ещё ни у кого", so the two cases can't be confused.
    QString usersOf(const QString& id) const
    {
        for (const QVariant& v : studio->voices())
            if (v.toMap().value(u"id"_s).toString() == id) return v.toMap().value(u"users"_s).toString();
        return {};
    }

    QTemporaryDir dir;
    FakeClock clock;
    TemporaryVoiceSettings temp;
    std::unique_ptr<LocalVoiceEngine> engine;
    std::unique_ptr<CharacterLibrary> library;
    std::unique_ptr<VoiceStudioModel> studio;
    QStringList spoken, translated;
    int reloads = 0;
};

// One voice is followed through its whole life, and the steps build on each other: the id found
// after the design is the one given to heroes, copied into a second profile and deleted at the
// end.
TEST_F(VoiceStudioServerTest, DesignsGivesAndDeletesAVoiceEverywhere)
{
    ASSERT_TRUE(studio->ready());
    studio->openForm();
    studio->setTitle(u"  \t"_s);
    EXPECT_FALSE(studio->createEnabled());
    studio->create();  // a blank name does nothing
    EXPECT_FALSE(studio->busy());

    studio->setTitle(u" Голос капитана "_s);
    studio->setGender(u"female"_s);
    // Again an index of an age step. It differs from 0, so the later check that the form keeps the
    // age tells a kept value from a zeroed one.
    studio->setAge(2);
    studio->toggleTrait(u"Властный"_s);
    studio->setDetails(u"  спокойный и медленный\n"_s);
    studio->create();
    EXPECT_TRUE(studio->busy());
    EXPECT_EQ(studio->createButtonTitle(), "Создаю голос…");
    // The checks below would show a second run: one translated text, one voice in the list and one
    // reload.
    studio->create();  // a second one while the first runs does nothing
    // The design goes on in the event loop, which qWaitFor keeps turning. The limit is two
    // minutes, since a real server does the work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !studio->busy(); }, 120000));
    ASSERT_EQ(studio->error(), "");
    // The blanks and the line break around the details are cut off before they go to the
    // translator.
    EXPECT_EQ(translated, QStringList{u"спокойный и медленный"_s});
    ASSERT_EQ(voiceIds().size(), 1);
    const QString id = voiceIds().first();
    EXPECT_TRUE(id.startsWith(u"custom_"_s));
    EXPECT_EQ(spoken, QStringList{id});  // the new voice introduces itself
    EXPECT_EQ(reloads, 1);
    // The form is empty again but keeps gender and age, and the sheet has closed.
    EXPECT_EQ(studio->title(), "");
    EXPECT_EQ(studio->details(), "");
    EXPECT_EQ(studio->gender(), "female");
    EXPECT_EQ(studio->age(), 2);
    EXPECT_FALSE(studio->formShown());
    EXPECT_EQ(usersOf(id), "ещё ни у кого");

    // Two heroes get it: one whose gender nobody knows takes the voice's, a known one keeps his.
    const GameCharacter unknown = library->registerSpeaker(u"Незнакомец"_s, Gender::Unknown);
    const GameCharacter known = library->registerSpeaker(u"Борис"_s, Gender::Male);
    // Борис has his gender set explicitly before he gets a female voice, so give() meets a
    // confirmed value that it must leave alone.
    library->setGender(Gender::Male, known.id);
    for (const GameCharacter& c : {unknown, known})
        studio->give(id, c.id.toString(QUuid::WithoutBraces));
    // Giving a hero a voice also switches own voices on, which SetUp had switched off.
    EXPECT_TRUE(temp.settings.uniqueVoices());
    EXPECT_EQ(library->character(unknown.id)->confirmedGender, std::optional(Gender::Female));
    EXPECT_EQ(library->character(known.id)->confirmedGender, std::optional(Gender::Male));
    // The pin is kept under the provider and the language together, "local.ru", the same key the
    // voice is looked up by after the delete.
    EXPECT_EQ(library->character(known.id)->pinnedVoices, std::optional(QStringList{u"local.ru"_s}));
    // Борис is named first although he was registered and given the voice second.
    EXPECT_EQ(usersOf(id), "Борис, Незнакомец");

    // Another game's profile uses it too.
    const QString current = library->profileID();
    // The character is copied with the voice already given, so the second profile starts out using
    // it too.
    auto other = library->createProfile(u"Другая игра"_s, {*library->character(known.id)});
    ASSERT_TRUE(other);
    // With the first profile open again, the delete has to reach a profile that is not the current
    // one.
    library->switchProfile(current);

    studio->askDelete(id);
    EXPECT_EQ(studio->deletingName(), "Голос капитана");
    studio->confirmDelete();
    // deletingName stays filled while the delete runs, so its emptying marks the end, and the
    // error is read only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->deletingName().isEmpty(); }, 60000));
    EXPECT_EQ(studio->error(), "");
    EXPECT_TRUE(voiceIds().isEmpty());
    EXPECT_TRUE(engine->customVoices().isEmpty());
    for (const GameCharacter& c : library->characters()) EXPECT_EQ(c.voice(u"local.ru"_s), std::nullopt);
    library->switchProfile(*other);
    // The size is asserted before first() is called, which must not be used on an empty list.
    ASSERT_EQ(library->characters().size(), 1);
    EXPECT_EQ(library->characters().first().voice(u"local.ru"_s), std::nullopt);
}

}  // namespace
}  // namespace tolveramin
