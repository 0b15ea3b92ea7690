/*
 * Runs the export, the one-time application and the hero lookup of voice presets against a fake
 * ElevenLabs server and temporary settings. Export turns the chosen voices and the characters'
 * voices into a file; applying goes the other way, from a bundled preset to the chosen voices and
 * a stored dictionary from hero name to voice id. The lookup reads that dictionary and accepts an
 * id only while it is in the account's voice list. That list therefore has to be loaded into the
 * settings before either is tried.
 */
#include "cloudtts/voice_presets.h"

#include "core/service_hosts.h"
#include "fakes/fake_cloud_speech.h"
#include "fakes/fake_desktop_services.h"
#include "fakes/temporary_voice_settings.h"
#include "speakers/game_character.h"
#include "speech/voice_catalog.h"
#include "support/qt_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::runTask;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds one entry of the service's voice list. The "sharing" object is added only when an
// original id is given, and the owner is used only together with it.
QJsonObject listed(const char* id, const char* name, const char* gender, const char* category,
                   const char* original = nullptr, const char* owner = nullptr)
{
    QJsonObject voice{{u("voice_id"), u(id)}, {u("name"), u(name)}, {u("category"), u(category)},
                      {u("labels"), QJsonObject{{u("gender"), u(gender)}}}};
    if (original)
        voice.insert(u("sharing"), QJsonObject{{u("original_voice_id"), u(original)}, {u("public_owner_id"), u(owner)}});
    return voice;
}

GameCharacter hero(const char* name, std::optional<QString> elevenLabsVoice)
{
    GameCharacter c;
    // A fresh id per call keeps two characters with the same name apart as records, which the
    // export test relies on.
    c.id = QUuid::createUuid();
    c.name = u(name);
    // Without a voice the map stays empty; an empty id is not stored in its place.
    if (elevenLabsVoice) c.voiceIDs = QMap<QString, QString>{{u("elevenLabs"), *elevenLabsVoice}};
    return c;
}

// Holds the settings, the fake server, the fake desktop and the log lines that the service under
// test works with. The service is a local of each test, so it is gone before these members are.
class VoicePresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override outlives the fixture unless cleared, hence the call in TearDown.
        ASSERT_TRUE(ServiceHosts::setOverride(u("elevenlabs"), eleven.server.baseUrl()).ok());
        settings().setProvider(VoiceProvider::ElevenLabs);
    }
    void TearDown() override { ServiceHosts::clearOverrides(); }

    VoiceSettings& settings() { return temp.settings; }
    UserDefaults& defaults() { return temp.defaults; }

    // The account's list as the settings hold it after a load.
    void loadAccount(QJsonArray voices)
    {
        eleven.setVoices(std::move(voices));
        // Goes through the real catalog request, so the entries made by listed() are parsed just
        // as the service's answer would be.
        const Result<QList<RemoteVoice>> list = runTask(VoiceCatalog::elevenLabs(u("el-test")));
        ASSERT_TRUE(list.ok()) << list.failure().logText.toStdString();
        settings().setVoices(*list);
        // Drops the request made by the load itself, so that request counts in the tests start at
        // zero.
        eleven.server.clearRequests();
    }

    VoicePresets presets(std::optional<VoicePreset> bundled = {})
    {
        VoicePresets::Options options;
        // Settings, defaults and desktop are handed over as plain pointers to fixture members,
        // which remain owned here.
        options.settings = &settings();
        options.defaults = &defaults();
        options.desktop = &desktop;
        options.bundled = std::move(bundled);
        options.exportPath = temp.dir.filePath(u("data/voice-preset.json"));
        // Collects the log lines so the tests can compare their text and number.
        options.log = [this](const QString& line) { log << line; };
        return VoicePresets(std::move(options));
    }

    TemporaryVoiceSettings temp;
    FakeElevenLabs eleven;
    FakeDesktopServices desktop;
    QStringList log;
};

TEST_F(VoicePresetsTest, ExportLeavesOutPersonalVoicesNamesEachOnceAndRevealsTheFile)
{
    // Two voices may be shared, the premade p1 and the library voice l1; the two cloned ones and
    // the generated one are personal. c1 and c2 have the same name on purpose.
    loadAccount({listed("p1", "Rachel", "female", "premade"), listed("l1", "Library Bass", "male", "professional", "orig1", "own1"),
                 listed("c1", "Моя копия", "female", "cloned"), listed("c2", "Моя копия", "male", "cloned"),
                 listed("c3", "Альфа", "male", "generated")});
    settings().setVoice(u("c1"), Gender::Female);  // personal: named, no "female" key
    settings().setVoice(u("l1"), Gender::Male);
    // Цири and Йеннифэр have personal voices and are skipped. Лютик's id is not in the account and
    // Плотва has none, so they add neither to the count nor to the skipped names.
    const QList<GameCharacter> characters{
        hero("Геральт", u("p1")),  hero("Цири", u("c2")),   hero("Йеннифэр", u("c3")),
        hero("Лютик", u("gone")),  hero("Плотва", std::nullopt), hero("Геральт", u("l1")),  // the later one wins
    };
    VoicePresets service = presets();
    const Result<VoicePresets::Export> exported = service.exportPreset(characters);
    ASSERT_TRUE(exported.ok()) << exported.failure().logText.toStdString();
    // Three personal voices give two names, as c1 and c2 share one. Sorting puts Альфа first,
    // although its hero comes after Цири in the list.
    EXPECT_EQ(exported->skipped, (QStringList{u("Альфа"), u("Моя копия")}));
    EXPECT_EQ(exported->count, 3);  // the male slot and both records of Геральт
    EXPECT_EQ(desktop.revealed, QStringList{exported->path});

    QFile file(exported->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Result<VoicePreset> written = VoicePreset::decode(file.readAll());
    ASSERT_TRUE(written.ok());
    // The chosen female voice is personal, so the key is left out and no substitute is written.
    EXPECT_FALSE(written->female);
    ASSERT_TRUE(written->male);
    EXPECT_EQ(written->male->ownerID, u("own1"));
    // Heroes are keyed by name, so two records counted above end up as one entry, holding l1 from
    // the second record and not p1 from the first.
    EXPECT_EQ(written->heroes.keys(), QStringList{u("Геральт")});
    EXPECT_EQ(written->heroes.value(u("Геральт")).id, u("l1"));

    // A file that cannot be written is the caller's failure, and nothing is revealed.
    VoicePresets::Options blocked;
    blocked.settings = &settings();
    blocked.defaults = &defaults();
    blocked.desktop = &desktop;
    // The parent of this path is the file just exported, so no folder can be made there and no
    // file opened.
    blocked.exportPath = exported->path + u("/inside-a-file.json");
    const Result<VoicePresets::Export> failed = VoicePresets(blocked).exportPreset(characters);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().kind, FailureKind::Io);
    // Still 1 from the first export.
    EXPECT_EQ(desktop.revealed.size(), 1);
}

TEST_F(VoicePresetsTest, ApplyResolvesByIdThenOriginalIdThenAddsFromTheLibraryOnce)
{
    // Applying needs a saved key; the next test shows that without one nothing happens.
    settings().saveKey(u("el-test"), VoiceProvider::ElevenLabs);
    loadAccount({listed("same1", "Present", "female", "premade"),
                 listed("mine2", "Copy", "male", "professional", "orig2", "own2")});
    // Makes own3/orig3 known to the fake. The pair own4/gone4 is left unknown, so asking for it
    // gets a 404.
    eleven.addLibraryVoice(u("own3"), u("orig3"), u("male"));
    VoicePreset bundled;
    // The five voices take different paths: same1 is found by id; theirs2 is not, but its original
    // id orig2 leads to the account's own copy mine2; theirs3 has to be added; gone4 is asked for
    // and refused; private5 has no owner and is never asked for.
    bundled.female = PresetVoice{u("same1"), u("Present"), Gender::Female, {}, {}, u("premade")};
    bundled.male = PresetVoice{u("theirs2"), u("Copy"), Gender::Male, u("orig2"), u("own2"), {}};
    bundled.heroes.insert(u("Геральт"), PresetVoice{u("theirs3"), u("Бас"), Gender::Male, u("orig3"), u("own3"), {}});
    bundled.heroes.insert(u("Цири"), PresetVoice{u("gone4"), u("Пропал"), Gender::Female, {}, u("own4"), {}});
    bundled.heroes.insert(u("Йеннифэр"), PresetVoice{u("private5"), u("Своя"), Gender::Female, {}, {}, {}});
    VoicePresets service = presets(bundled);

    QCoro::waitFor(service.applyBundledPreset());

    // Only the two library voices were asked for, one after the other, then the list once.
    const QList<FakeHttpRequest> sent = eleven.server.requests();
    // Stops here on a wrong count, as the entries are read by index below.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, u("/v1/voices/add/own3/orig3"));  // the original id, not the exporter's id
    EXPECT_EQ(sent[0].headers.value("xi-api-key"), "el-test");
    // The added voice takes the preset's name for it.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), (QJsonObject{{u("new_name"), u("Бас")}}));
    EXPECT_EQ(sent[1].path, u("/v1/voices/add/own4/gone4"));  // no original id: the id is the library's
    EXPECT_EQ(sent[2].method, "GET");
    EXPECT_EQ(sent[2].path, u("/v1/voices"));

    EXPECT_EQ(settings().voiceID(Gender::Female), u("same1"));
    EXPECT_EQ(settings().voiceID(Gender::Male), u("mine2"));
    // Holds only the hero whose voice was found, with the id the fake gave to the added voice. The
    // name keeps its spelling from the preset.
    EXPECT_EQ(defaults().dictionaryValue(u("presetHeroes.elevenLabs")), (QJsonObject{{u("Геральт"), u("added1")}}));
    // Set although two of the three heroes were left without a voice: a partly applied preset is
    // not tried again.
    EXPECT_EQ(defaults().boolValue(u("presetApplied.elevenLabs")), true);
    // One line for the refused Пропал and one summary; Своя is passed over without a line.
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log[0].startsWith(u("preset add Пропал failed: ElevenLabs: ошибка 404."))) << log[0].toStdString();
    EXPECT_EQ(log[1], u("preset applied: female=true male=true heroes=1 added=true"));

    // The added voice came back with the reload, so the hero finds it in any letter case.
    EXPECT_EQ(service.presetHeroVoice(u("ГЕРАЛЬТ")), u("added1"));
    EXPECT_EQ(service.presetHeroVoice(u("Цири")), std::nullopt);

    // Applied once: a later load asks for nothing.
    eleven.server.clearRequests();
    QCoro::waitFor(service.applyBundledPreset());
    EXPECT_EQ(eleven.server.requestCount(), 0);
    EXPECT_EQ(log.size(), 2);
}

TEST_F(VoicePresetsTest, NothingIsStoredWhileAnotherProviderIsChosenOrWithoutAKey)
{
    loadAccount({listed("same1", "Present", "female", "premade")});
    VoicePreset bundled;
    bundled.female = PresetVoice{u("same1"), u("Present"), Gender::Female, {}, {}, u("premade")};
    // The hero shares the female voice's id, so one account entry resolves both.
    bundled.heroes.insert(u("Геральт"), PresetVoice{u("same1"), u("Present"), Gender::Female, {}, {}, {}});
    VoicePresets service = presets(bundled);
    const auto apply = [&] {
        QCoro::waitFor(service.applyBundledPreset());
    };

    apply();  // no ElevenLabs key saved
    // The flag must stay unset, or the attempt after the key is saved would be skipped.
    EXPECT_FALSE(defaults().contains(u("presetApplied.elevenLabs")));

    settings().saveKey(u("el-test"), VoiceProvider::ElevenLabs);
    settings().setProvider(VoiceProvider::OpenAI);
    // Remembered before the attempt, to show that the other provider's choice is not overwritten
    // by an ElevenLabs id.
    const std::optional<QString> openAIFemale = settings().voiceID(Gender::Female);
    apply();
    EXPECT_FALSE(defaults().contains(u("presetApplied.elevenLabs")));
    EXPECT_FALSE(defaults().contains(u("presetHeroes.elevenLabs")));
    EXPECT_EQ(settings().voiceID(Gender::Female), openAIFemale);
    EXPECT_TRUE(log.isEmpty());

    // Tried again at the next load with ElevenLabs chosen; ids already in the account need no request.
    settings().setProvider(VoiceProvider::ElevenLabs);
    apply();
    EXPECT_EQ(defaults().boolValue(u("presetApplied.elevenLabs")), true);
    // Zero for all three attempts, since loadAccount cleared its own request before the first.
    EXPECT_EQ(eleven.server.requestCount(), 0);
    // A single line, so the two attempts that stopped early logged nothing. male=false because
    // this preset has no male voice.
    EXPECT_EQ(log, QStringList{u("preset applied: female=true male=false heroes=1 added=false")});
}

TEST_F(VoicePresetsTest, HeroLookupIgnoresCaseAndNeedsTheVoiceInTheList)
{
    loadAccount({listed("v1", "One", "male", "premade")});
    VoicePresets service = presets();
    // The stored names are in lower case here and capitalised in the test above, so neither
    // spelling may be assumed when comparing.
    defaults().setDictionary(u("presetHeroes.elevenLabs"), QJsonObject{{u("геральт"), u("v1")}, {u("цири"), u("v2")}});
    EXPECT_EQ(service.presetHeroVoice(u("ГЕРАЛЬТ")), u("v1"));
    EXPECT_EQ(service.presetHeroVoice(u("Цири")), std::nullopt);  // v2 is not in this account's list
    EXPECT_EQ(service.presetHeroVoice(u("Лютик")), std::nullopt);
    // The dictionary is untouched; emptying the list alone makes the stored id unusable.
    settings().setVoices({});
    EXPECT_EQ(service.presetHeroVoice(u("Геральт")), std::nullopt);

    loadAccount({listed("v1", "One", "male", "premade")});
    // The number 5 under "x" voids the whole dictionary, so even the valid entry for геральт is
    // not used.
    defaults().setDictionary(u("presetHeroes.elevenLabs"), QJsonObject{{u("геральт"), u("v1")}, {u("x"), 5}});
    EXPECT_EQ(service.presetHeroVoice(u("Геральт")), std::nullopt);  // not a dictionary of texts
    // A plain text under the key counts as no dictionary, even when it equals a valid voice id.
    defaults().setString(u("presetHeroes.elevenLabs"), u("v1"));
    EXPECT_EQ(service.presetHeroVoice(u("Геральт")), std::nullopt);
}

TEST_F(VoicePresetsTest, AddingWithoutAnOwnerFailsWithoutARequest)
{
    // The original id is there but not the owner, and the request path needs both, as in
    // add/own3/orig3. The refusal therefore comes before anything is sent.
    const Result<QString> added =
        runTask(VoicePresets::addFromLibrary(PresetVoice{u("x"), u("Свой"), Gender::Male, u("o"), {}, {}}, u("el-test")));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.failure().userText, u("Голос «Свой» не из библиотеки ElevenLabs."));
    EXPECT_EQ(eleven.server.requestCount(), 0);
}

}  // namespace
}  // namespace tolveramin
