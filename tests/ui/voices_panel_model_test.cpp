#include "ui/voices/voices_panel_model.h"

#include "cloudtts/voice_presets.h"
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

class VoicesPanelModelTest : public ::testing::Test {
protected:
    VoicesPanelModel::Parts parts(VoicePresets* presets = nullptr)
    {
        VoicesPanelModel::Parts p;
        p.settings = &temp.settings;
        p.sleeper = &sleeper;
        p.presets = presets;
        p.characters = [this] { return characters; };
        return p;
    }

    TemporaryVoiceSettings temp;
    FakeClock clock;
    FakeSleeper sleeper{clock};
    FakeDesktopServices desktop;
    QList<GameCharacter> characters;
};

TEST_F(VoicesPanelModelTest, TheGuidesKeyButtonChoosesThatProviderAndOpensItsKeySheet)
{
    VoicesPanelModel panel(parts());
    // The key store answers its first lookup on its worker; the states below follow it.
    temp.keys.waitIdle(10000);
    ASSERT_TRUE(testing::waitUntil([&] { return !temp.settings.keysLoading(); }, 10000));
    temp.settings.setProvider(VoiceProvider::Local);
    panel.keyGuide()->start();
    panel.keyGuide()->setIndex(2);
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

    panel.saveKey(u"  azure-key \n"_s, u" West Europe \n"_s);
    EXPECT_EQ(temp.settings.azureRegion(), u"westeurope"_s);
    EXPECT_EQ(temp.settings.apiKey(VoiceProvider::Azure), u"azure-key"_s);
    EXPECT_EQ(panel.editingKeyFor(), QString());
    EXPECT_EQ(panel.keyState(), u"Ключ сохранён"_s);

    // Blank keys are not saved; an empty region keeps the saved one; deleting forgets the key.
    panel.editKey();
    panel.saveKey(u"   "_s, u"northeurope"_s);
    EXPECT_EQ(panel.editingKeyFor(), u"azure"_s);
    EXPECT_EQ(temp.settings.azureRegion(), u"westeurope"_s);
    EXPECT_TRUE(panel.keySheetHasKey());
    panel.deleteKey();
    EXPECT_FALSE(temp.settings.savedKeys().contains(VoiceProvider::Azure));
    EXPECT_EQ(panel.keyState(), u"Ключа нет"_s);
}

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
    temp.settings.setVoices({RemoteVoice{u"p1"_s, u"Rachel"_s, Gender::Female, {}, {}, u"premade"_s, {}},
                             RemoteVoice{u"c1"_s, u"Мой"_s, Gender::Male, {}, {}, u"cloned"_s, {}}});
    EXPECT_TRUE(panel.exportEnabled());
    temp.settings.setVoice(u"p1"_s, Gender::Female);
    temp.settings.setVoice(u"c1"_s, Gender::Male);

    QSignalSpy message(&panel, &VoicesPanelModel::exportMessageChanged);
    panel.exportPreset();
    EXPECT_EQ(panel.exportMessage(),
              u"Сохранено голосов: 1. Файл показан в файловом менеджере: voice-preset.json.\n\n"
              u"Нельзя раздать другим (это ваши личные голоса, а не из библиотеки): Мой"_s);
    EXPECT_EQ(desktop.revealed, QStringList{options.exportPath});
    panel.clearExportMessage();
    EXPECT_EQ(panel.exportMessage(), QString());
    EXPECT_EQ(message.count(), 2);

    VoicePresets::Options blocked = options;
    blocked.exportPath = options.exportPath + u"/x.json"_s;
    VoicePresets failing(blocked);
    VoicesPanelModel failingPanel(parts(&failing));
    failingPanel.exportPreset();
    EXPECT_EQ(failingPanel.exportMessage(), u"Не удалось сохранить: не удалось записать файл x.json"_s);
}

}  // namespace
}  // namespace tolveramin
