/*
 * Drives the voices tab's model without a window, over temporary settings and a real character
 * library, with fakes for the clock, the sleeper, the desktop and the cloud service. Each test
 * builds its panel from the shared parts, then changes the settings and reads the texts and flags
 * derived from them, or calls the panel and reads the settings back. The settings are the common
 * ground: the panel and its service and passers-by sections work on the same object, so a choice
 * made in one shows in the others. Tests that save keys first wait until the key store has
 * answered its first lookup.
 */
#include "ui/voices/voices_panel_model.h"

#include "cloudtts/voice_presets.h"
#include "core/service_hosts.h"
#include "fakes/fake_cloud_speech.h"
#include "speakers/character_library.h"
#include "ui/voices/voice_clone_sheet_model.h"
#include "fakes/fake_desktop_services.h"
#include "fakes/fake_sleeper.h"
#include "fakes/temporary_voice_settings.h"
#include "speakers/game_character.h"
#include "support/qt_print.h"
#include "ui/voices/key_guide_sheet_model.h"

#include <QSignalSpy>

#include "support/wait.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Members are built in the order they are declared, and that order matters: the sleeper takes the
// clock, and the library's options point at the clock and at the defaults and folder of temp. The
// library therefore comes last.
class VoicesPanelModelTest : public ::testing::Test {
protected:
    // The parts hold raw pointers to the test's members, which outlive a panel made inside a test
    // body. Without presets the pointer stays null. A test that needs a callback such as
    // loadVoices or speakTest adds it to the returned value before moving it into the panel.
    VoicesPanelModel::Parts parts(VoicePresets* presets = nullptr)
    {
        VoicesPanelModel::Parts p;
        p.settings = &temp.settings;
        p.sleeper = &sleeper;
        p.presets = presets;
        p.characters = [this] { return characters; };
        p.library = &library;
        return p;
    }
    // Called while the library member is being initialised, so it may use only members declared
    // above it.
    CharacterLibrary::Options libraryOptions()
    {
        CharacterLibrary::Options o;
        o.defaults = &temp.defaults;
        o.clock = &clock;
        o.dataFolder = temp.dir.filePath(u"data"_s);
        return o;
    }

    TemporaryVoiceSettings temp;
    FakeClock clock;
    FakeSleeper sleeper{clock};
    FakeDesktopServices desktop;
    QList<GameCharacter> characters;
    CharacterLibrary library{libraryOptions()};
};

TEST_F(VoicesPanelModelTest, TheGuidesKeyButtonChoosesThatProviderAndOpensItsKeySheet)
{
    VoicesPanelModel panel(parts());
    // The key store answers its first lookup on its worker; the states below follow it.
    temp.keys.waitIdle(10000);
    ASSERT_TRUE(testing::waitUntil([&] { return !temp.settings.keysLoading(); }, 10000));
    // Starting from the local provider makes the switch to Azure visible as the guide's doing.
    temp.settings.setProvider(VoiceProvider::Local);
    panel.keyGuide()->start();
    // Index 2 is the Azure page of the guide, as the provider and the sheet show after requestKey.
    panel.keyGuide()->setIndex(2);
    // The spy is attached after the guide has been started and turned, so the one signal counted
    // belongs to requestKey.
    QSignalSpy editing(&panel, &VoicesPanelModel::editingChanged);
    panel.keyGuide()->requestKey();
    EXPECT_EQ(temp.settings.provider(), VoiceProvider::Azure);
    EXPECT_EQ(panel.editingKeyFor(), u"azure"_s);
    EXPECT_EQ(editing.count(), 1);
    EXPECT_EQ(panel.keySheetTitle(), u"API-ключ Azure"_s);
    EXPECT_TRUE(panel.keySheetHint().startsWith(u"Ключ: portal.azure.com → ресурс «Speech»"_s)) << panel.keySheetHint().toStdString();
    EXPECT_EQ(panel.keySheetLinkLabel(), u"Открыть portal.azure.com"_s);
    EXPECT_TRUE(panel.keySheetAzure());
    EXPECT_FALSE(panel.keySheetHasKey());
    // Where keys live on this desktop, not on another system's.
    EXPECT_TRUE(panel.keySheetFootnote().contains(u"Secret Service"_s));
    EXPECT_TRUE(panel.keySheetFootnote().endsWith(u"только в Azure."_s));

    // The key loses the blanks at its ends. The region is also put in lower case and loses the
    // blank inside: " West Europe \n" becomes "westeurope".
    panel.saveKey(u"  azure-key \n"_s, u" West Europe \n"_s);
    EXPECT_EQ(temp.settings.azureRegion(), u"westeurope"_s);
    EXPECT_EQ(temp.settings.apiKey(VoiceProvider::Azure), u"azure-key"_s);
    EXPECT_EQ(panel.editingKeyFor(), QString());
    EXPECT_EQ(panel.keyState(), u"Ключ сохранён · westeurope"_s);

    // Blank keys are not saved; an empty region keeps the saved one; deleting forgets the key.
    // Opening the sheet tells the view that its delete button's state changed: it once kept
    // the state of the closed sheet, so a saved key could not be deleted.
    QSignalSpy changed(&panel, &VoicesPanelModel::changed);
    panel.editKey();
    EXPECT_GE(changed.count(), 1);
    // The blank key stops the whole save, region included: "northeurope" is not stored and the
    // sheet stays open for another try.
    panel.saveKey(u"   "_s, u"northeurope"_s);
    EXPECT_EQ(panel.editingKeyFor(), u"azure"_s);
    EXPECT_EQ(temp.settings.azureRegion(), u"westeurope"_s);
    EXPECT_TRUE(panel.keySheetHasKey());
    panel.deleteKey();
    EXPECT_FALSE(temp.settings.savedKeys().contains(VoiceProvider::Azure));
    EXPECT_EQ(panel.keyState(), u"Нужен API-ключ"_s);
}

// The message is put together from what the export did: how many voices were written, the file's
// name, and the names of those that can't be shared. A failed write gives a message of its own,
// and the panel offers the export for ElevenLabs but not for OpenAI.
TEST_F(VoicesPanelModelTest, ExportTellsTheCountTheFileAndThePersonalVoicesLeftOut)
{
    VoicePresets::Options options;
    options.settings = &temp.settings;
    options.defaults = &temp.defaults;
    options.desktop = &desktop;
    options.exportPath = temp.dir.filePath(u"voice-preset.json"_s);
    VoicePresets presets(options);
    VoicesPanelModel panel(parts(&presets));
    temp.settings.setProvider(VoiceProvider::OpenAI);
    EXPECT_FALSE(panel.exportShown());

    temp.settings.setProvider(VoiceProvider::ElevenLabs);
    EXPECT_TRUE(panel.exportShown());
    EXPECT_FALSE(panel.exportEnabled());  // no voices loaded
    // The two voices differ in the field that sorts them for the export: "premade" is written and
    // makes the count 1, "cloned" is left out and named in the second paragraph as Мой.
    temp.settings.setVoices({RemoteVoice{u"p1"_s, u"Rachel"_s, Gender::Female, {}, {}, u"premade"_s, {}},
                             RemoteVoice{u"c1"_s, u"Мой"_s, Gender::Male, {}, {}, u"cloned"_s, {}}});
    EXPECT_TRUE(panel.exportEnabled());
    temp.settings.setVoice(u"p1"_s, Gender::Female);
    temp.settings.setVoice(u"c1"_s, Gender::Male);

    // Two signals are expected in the end, one for the message set and one for the message
    // cleared.
    QSignalSpy message(&panel, &VoicesPanelModel::exportMessageChanged);
    panel.exportPreset();
    EXPECT_EQ(panel.exportMessage(),
              u"Сохранено голосов: 1. Файл показан в файловом менеджере: voice-preset.json.\n\n"
              u"Нельзя раздать другим (это ваши личные голоса, а не из библиотеки): Мой"_s);
    // The fake desktop records the path it was asked to show instead of opening a file manager.
    EXPECT_EQ(desktop.revealed, QStringList{options.exportPath});
    panel.clearExportMessage();
    EXPECT_EQ(panel.exportMessage(), QString());
    EXPECT_EQ(message.count(), 2);

    VoicePresets::Options blocked = options;
    // The folder part of this path is the preset file written above, a regular file, so nothing
    // can be created beneath it whatever rights the user has. This works only after the first
    // export has succeeded.
    blocked.exportPath = options.exportPath + u"/x.json"_s;
    VoicePresets failing(blocked);
    // The second panel shares the settings, so it has the same provider and chosen voices, and
    // only the path differs.
    VoicesPanelModel failingPanel(parts(&failing));
    failingPanel.exportPreset();
    // The message gives the bare file name, not the whole path.
    EXPECT_EQ(failingPanel.exportMessage(), u"Не удалось сохранить: не удалось записать файл x.json"_s);
}

// One panel is kept while the provider changes beneath it, so every row checks that the texts
// follow the settings and are not left over from the row before.
TEST_F(VoicesPanelModelTest, TheKeyRowTellsTheKeysStateAndTheGuideAsksForOneOnlyWithoutIt)
{
    VoicesPanelModel panel(parts());
    temp.keys.waitIdle(10000);
    ASSERT_TRUE(testing::waitUntil([&] { return !temp.settings.keysLoading(); }, 10000));
    temp.settings.saveKey(u"az"_s, VoiceProvider::Azure);
    temp.settings.saveKey(u"el"_s, VoiceProvider::ElevenLabs);
    temp.settings.setAzureRegion(u"westeurope"_s);
    struct Case {
        VoiceProvider provider;
        QString state, button;
        bool needsGuide, model;
    };
    // Azure's state adds the region because its key goes with one. The local provider needs no
    // key: its state is empty and no guide is offered, though the button title still reads
    // Добавить as it does for OpenAI, which has no key saved.
    const Case cases[] = {
        {VoiceProvider::Azure, u"Ключ сохранён · westeurope"_s, u"Изменить"_s, false, false},
        {VoiceProvider::ElevenLabs, u"API-ключ сохранён"_s, u"Изменить"_s, false, true},
        {VoiceProvider::OpenAI, u"Нужен API-ключ"_s, u"Добавить"_s, true, false},
        {VoiceProvider::Local, QString(), u"Добавить"_s, false, false},
    };
    for (const Case& c : cases) {
        temp.settings.setProvider(c.provider);
        EXPECT_EQ(panel.keyState(), c.state) << rawValue(c.provider).toStdString();
        EXPECT_EQ(panel.keyButtonTitle(), c.button);
        EXPECT_EQ(panel.needsGuide(), c.needsGuide);
        EXPECT_EQ(panel.modelShown(), c.model);
        EXPECT_EQ(panel.cloneShown(), c.provider == VoiceProvider::ElevenLabs);
    }
    // The model picker writes the setting; the clone button needs the ElevenLabs key.
    temp.settings.setProvider(VoiceProvider::ElevenLabs);
    EXPECT_EQ(panel.modelIndex(), 0);
    panel.setModelIndex(1);
    EXPECT_EQ(temp.settings.elevenModel(), u"eleven_multilingual_v2"_s);
    EXPECT_TRUE(panel.cloneEnabled());
    // Saving nullopt removes the key, and the clone button follows at once without waiting for the
    // key store.
    temp.settings.saveKey(std::nullopt, VoiceProvider::ElevenLabs);
    EXPECT_FALSE(panel.cloneEnabled());
}

// Covers the folded and unfolded tile list, the choice by name, and the state that belongs to one
// showing of the panel: shown() folds the list again and drops the key test's result.
TEST_F(VoicesPanelModelTest, TilesChooseTheServiceAndTheToggleAndTestResultStartAfreshWhenShownAgain)
{
    VoicesPanelModel panel(parts());
    temp.settings.setProvider(VoiceProvider::Local);
    // Asks the panel for its tiles anew on each call, so the same lambda serves before and after
    // the toggle.
    auto titles = [&] {
        QStringList out;
        for (const QVariant& tile : panel.tiles()) out << tile.toMap().value(u"title"_s).toString();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{u"Локальная"_s, u"Gemini"_s}));
    // The number of columns follows the number of tiles, 2 while folded and 4 when unfolded, so
    // both lists fit in one row.
    EXPECT_EQ(panel.tileColumns(), 2);
    panel.toggleProviders();
    EXPECT_EQ(titles(), (QStringList{u"Локальная"_s, u"ElevenLabs"_s, u"OpenAI"_s, u"Gemini"_s}));
    EXPECT_EQ(panel.tileColumns(), 4);
    panel.chooseProvider(u"openAI"_s);
    EXPECT_EQ(temp.settings.provider(), VoiceProvider::OpenAI);
    // A name that belongs to no provider leaves the choice as it was.
    panel.chooseProvider(u"nonsense"_s);
    EXPECT_EQ(temp.settings.provider(), VoiceProvider::OpenAI);
    // Without a tester the test says so, and its line goes when the panel is shown again.
    panel.testKey();
    // keyTested tells that a result has come and keyTestOk which one it is, so the second is read
    // only after the first has turned true.
    ASSERT_TRUE(testing::waitUntil([&] { return panel.keyTested(); }, 5000));
    EXPECT_FALSE(panel.keyTestOk());
    panel.shown();
    EXPECT_FALSE(panel.allProviders());
    EXPECT_FALSE(panel.keyTested());
}

// The dub language card's service section: the cloud tiles in their own order, never the local
// one, and nothing of the voices, the preset or the cloning; its tiles choose the provider the
// whole tab shows.
TEST_F(VoicesPanelModelTest, TheServiceSectionAloneShowsTheCloudTilesAndNoneOfTheVoices)
{
    VoicePresets::Options options;
    options.settings = &temp.settings;
    options.defaults = &temp.defaults;
    options.desktop = &desktop;
    options.exportPath = temp.dir.filePath(u"voice-preset.json"_s);
    VoicePresets presets(options);
    // The presets are handed over and ElevenLabs is chosen below, the conditions under which the
    // whole tab offers export. The section's missing export button is thus its own doing and not
    // caused by a missing part.
    VoicesPanelModel panel(parts(&presets));
    VoicesPanelModel* service = panel.service();
    ASSERT_NE(service, nullptr);
    // A section has no section of its own, which ends the nesting after one level.
    EXPECT_EQ(service->service(), nullptr);
    temp.settings.setProvider(VoiceProvider::ElevenLabs);
    auto titles = [&] {
        QStringList out;
        for (const QVariant& tile : service->tiles()) out << tile.toMap().value(u"title"_s).toString();
        return out;
    };
    // Gemini stands before OpenAI here, while the whole tab's unfolded list has them the other way
    // round. The three services named in the label are the ones the toggle adds, in the same
    // order.
    EXPECT_EQ(titles(), (QStringList{u"ElevenLabs"_s, u"Gemini"_s, u"OpenAI"_s}));
    EXPECT_EQ(service->moreLabel(), u"Ещё сервисы: Cartesia, MiniMax, Azure"_s);
    service->toggleProviders();
    EXPECT_EQ(titles(), (QStringList{u"ElevenLabs"_s, u"Gemini"_s, u"OpenAI"_s, u"Cartesia"_s, u"MiniMax"_s, u"Azure"_s}));
    // Whether the list is unfolded belongs to each panel model. Unlike the provider, it is not
    // shared through the settings.
    EXPECT_FALSE(panel.allProviders());
    EXPECT_TRUE(service->serviceShown());
    EXPECT_TRUE(service->modelShown());
    EXPECT_FALSE(service->defaultVoicesShown());
    EXPECT_FALSE(service->passersByShown());
    EXPECT_FALSE(service->exportShown());
    EXPECT_FALSE(service->cloneShown());
    EXPECT_EQ(service->localEngine(), nullptr);
    service->chooseProvider(u"gemini"_s);
    EXPECT_EQ(temp.settings.provider(), VoiceProvider::Gemini);
}

// The default voices move with the own-voices switch. When it is on, the main panel shows them and
// the passers-by section has only its note. When it is off, the section shows them as well.
TEST_F(VoicesPanelModelTest, ThePassersBySectionFollowsOwnVoicesAndASlotsPickChangesOnlyThatSlot)
{
    VoicesPanelModel panel(parts());
    VoicesPanelModel* crowd = panel.passersBy();
    ASSERT_NE(crowd, nullptr);
    EXPECT_TRUE(crowd->passersByShown());
    EXPECT_FALSE(crowd->serviceShown());
    EXPECT_EQ(crowd->passersBy(), nullptr);
    temp.settings.setProvider(VoiceProvider::OpenAI);
    temp.settings.setVoices({RemoteVoice{u"nova"_s, u"Nova"_s, Gender::Female}, RemoteVoice{u"onyx"_s, u"Onyx"_s, Gender::Male}});

    temp.settings.setUniqueVoices(true);
    EXPECT_FALSE(crowd->defaultVoicesShown());
    EXPECT_TRUE(panel.defaultVoicesShown());
    EXPECT_EQ(crowd->crowdNote(), u"Прохожие появятся здесь, когда заговорят."_s);
    temp.settings.setUniqueVoices(false);
    EXPECT_TRUE(crowd->defaultVoicesShown());
    EXPECT_TRUE(crowd->crowdNote().startsWith(u"Выключено «Свой голос у каждого персонажа»"_s));

    // The slot may hold no voice at all, so both readings turn an absent id into an empty string
    // before they are compared.
    const QString before = temp.settings.voiceID(Gender::Female).value_or(QString());
    panel.pickVoice(u"male"_s, u"onyx"_s);
    // An empty id comes from the dash row and writes nothing, so the female slot keeps what it
    // had.
    panel.pickVoice(u"female"_s, QString());  // "—"
    EXPECT_EQ(temp.settings.voiceID(Gender::Male), u"onyx"_s);
    EXPECT_EQ(temp.settings.voiceID(Gender::Female).value_or(QString()), before);
    // Looks the selected row up through the index, which checks that the index and the list agree
    // whatever rows stand before Onyx.
    EXPECT_EQ(panel.maleItems().value(panel.maleIndex()).toMap().value(u"text"_s).toString(), u"Onyx"_s);
    QList<Gender> spoken;
    VoicesPanelModel::Parts withTest = parts();
    // The callback refers to the local list, so the list is declared before the panel that keeps
    // the callback.
    withTest.speakTest = [&](Gender g) { spoken << g; };
    VoicesPanelModel tested(std::move(withTest));
    tested.speakSample(u"male"_s);
    EXPECT_EQ(spoken, QList<Gender>{Gender::Male});
}

// The same sheet goes through four states in turn: incomplete input, no key, a key the service
// rejects, and success. What was typed is kept between them, so the last attempt succeeds with the
// name and the consent entered at the start.
TEST_F(VoicesPanelModelTest, ACloneGivesTheHeroItsVoiceReloadsTheListAndClosesAFailureStaysInTheSheet)
{
    FakeElevenLabs eleven;
    // Sends ElevenLabs requests to the local fake. The override is not tied to this panel, so it
    // is cleared at the end of the test, before the fake server goes away.
    ASSERT_TRUE(ServiceHosts::setOverride(u"elevenlabs"_s, eleven.server.baseUrl()).ok());
    temp.keys.waitIdle(10000);
    ASSERT_TRUE(testing::waitUntil([&] { return !temp.settings.keysLoading(); }, 10000));
    const GameCharacter hero = library.registerSpeaker(u"Геральт"_s, Gender::Male);
    int reloads = 0;
    VoicesPanelModel::Parts p = parts();
    // Counts the reloads and finishes without suspending. The count shows that the list is loaded
    // again after a success and not after a failure.
    p.loadVoices = [&reloads]() -> QCoro::Task<void> { ++reloads; co_return; };
    VoicesPanelModel panel(std::move(p));
    VoiceCloneSheetModel& sheet = *panel.clone();
    const QString take = temp.dir.filePath(u"take.mp3"_s);
    // Creates an empty file that can be uploaded. The temporary QFile closes it at the end of the
    // statement.
    QFile(take).open(QIODevice::WriteOnly);

    sheet.start();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(sheet.filesLabel(), u"Файлы не выбраны"_s);
    sheet.setName(u" \t "_s);
    QStringList seven;
    for (int i = 1; i <= 7; ++i) seven << temp.dir.filePath(u"t%1.mp3"_s.arg(i));
    // Seven paths are cut to the first five. These files do not exist on disk, which is enough for
    // the label and the button, and they are replaced by the real take before anything is sent.
    sheet.setFilePaths(seven);
    EXPECT_EQ(sheet.files(), seven.mid(0, 5));
    EXPECT_EQ(sheet.filesLabel(), u"t1.mp3, t2.mp3, t3.mp3, t4.mp3, t5.mp3"_s);
    sheet.setConsent(true);
    EXPECT_FALSE(sheet.canCreate());  // a name of blanks only
    sheet.setName(u"\t Голос Геральта "_s);
    EXPECT_TRUE(sheet.canCreate());

    // Without an ElevenLabs key nothing happens at all.
    sheet.create();
    EXPECT_FALSE(sheet.working());
    EXPECT_TRUE(eleven.clones().isEmpty());

    // A rejected key: the service's message, the input kept, nobody changed.
    temp.settings.saveKey(u"wrong"_s, VoiceProvider::ElevenLabs);
    sheet.setFilePaths({take});
    sheet.create();
    // The request is still under way when create() returns. During that time the button is off, so
    // a second clone can't be started.
    EXPECT_TRUE(sheet.working());
    EXPECT_FALSE(sheet.canCreate());
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet.working(); }, 10000));
    EXPECT_EQ(sheet.error(), u"ElevenLabs: неверный API-ключ или у ключа нет нужных прав."_s);
    EXPECT_TRUE(sheet.isOpen());
    // The field keeps the text as typed, blanks included. Trimming applies to the name that is
    // sent, checked at the end.
    EXPECT_EQ(sheet.name(), u"\t Голос Геральта "_s);
    EXPECT_EQ(reloads, 0);

    temp.settings.saveKey(u"el-test"_s, VoiceProvider::ElevenLabs);
    // Row 0 assigns the voice to nobody, so the library's characters begin at 1.
    ASSERT_EQ(sheet.assignChoices(), (QStringList{u"Не назначать"_s, u"Геральт"_s}));
    sheet.setAssignIndex(1);
    sheet.create();
    // Closing is the sign of success. After a failure the sheet would stay open, and its error is
    // printed if the wait runs out.
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet.isOpen(); }, 10000)) << sheet.error().toStdString();
    EXPECT_EQ(reloads, 1);
    // The key is the provider alone, "elevenLabs", and the value is the voice id the fake service
    // answered with.
    EXPECT_EQ(library.character(hero.id)->voiceIDs.value_or(QMap<QString, QString>{}).value(u"elevenLabs"_s), u"cloned1"_s);
    const QList<FakeHttpRequest> clones = eleven.clones();
    ASSERT_EQ(clones.size(), 1);  // the rejected key's request never got past the key check
    // The request is a form of several parts, and the name is picked out by its part's name,
    // whatever the order they were sent in.
    QByteArray sentName;
    for (const auto& part : clones[0].form)
        if (part.name == "name") sentName = part.value;
    EXPECT_EQ(sentName, u"Голос Геральта"_s.toUtf8());  // spaces and tabs trimmed
    ServiceHosts::clearOverrides();
}

}  // namespace
}  // namespace tolveramin
