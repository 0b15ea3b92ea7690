#include "ui/sound/voice_filter_panel_model.h"

#include "fakes/temporary_voice_settings.h"
#include "features/l10n.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Style = VoiceFilterPanelModel::Style;
using Effects = VoiceFilterPanelModel::Effects;

Effects effectsOf(const VoiceSettings& s)
{
    return {s.phoneEffect(), s.roomEffect(), s.levelVoices(), s.sceneVolume(),
            s.clarityVoices(), s.evenVoices(), s.styleVoices(), s.spreadVoices()};
}

// The style is read from the eight switches, whichever way they were set; a combination of no
// row is the user's own.
TEST(VoiceFilterPanelModel, TheStyleIsTheFirstRowEqualToTheEightSwitches)
{
    const struct {
        Effects effects;
        Style style;
    } cases[] = {
        {{true, true, true, true, true, true, true, true}, Style::Cinema},
        {{false, false, true, false, true, true, false, false}, Style::Clean},
        {{true, true, false, true, false, false, true, true}, Style::Game},
        // One switch off from each row.
        {{false, true, true, true, true, true, true, true}, Style::Custom},
        {{false, false, true, false, true, true, false, true}, Style::Custom},
        {{true, true, false, true, false, false, true, false}, Style::Custom},
        {{false, false, false, false, false, false, false, false}, Style::Custom},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceFilterPanelModel::styleOf(c.effects), c.style);
    for (Style s : {Style::Cinema, Style::Clean, Style::Game})
        EXPECT_EQ(VoiceFilterPanelModel::styleOf(*VoiceFilterPanelModel::effectsOf(s)), s);
    EXPECT_FALSE(VoiceFilterPanelModel::effectsOf(Style::Custom).has_value());
}

TEST(VoiceFilterPanelModel, ChoosingAStyleWritesAndStoresAllEightAndTellsTheViewOnce)
{
    TemporaryVoiceSettings temp;
    VoiceFilterPanelModel panel(temp.settings, {});
    // Fresh settings: every effect on.
    EXPECT_EQ(panel.styleText(), u"cinema"_s);
    EXPECT_EQ(panel.description(), u"Все эффекты: рация и телефон, эхо комнаты, шёпот и крик, ровная и разборчивая громкость."_s);

    QSignalSpy changed(&panel, &VoiceFilterPanelModel::changed);
    panel.setStyleText(u"clean"_s);
    EXPECT_EQ(effectsOf(temp.settings), (Effects{false, false, true, false, true, true, false, false}));
    EXPECT_EQ(changed.count(), 1);
    // Each switch is written to the store at once.
    UserDefaults reread(temp.dir.filePath(u"defaults.json"_s));
    EXPECT_EQ(reread.boolValue(u"phoneEffect"_s), false);
    EXPECT_EQ(reread.boolValue(u"levelVoices"_s), true);
    // The rows of "Детально" follow.
    for (const QVariant& row : panel.effects()) {
        const QVariantMap m = row.toMap();
        const bool on = m.value(u"key"_s) == u"levelVoices"_s || m.value(u"key"_s) == u"clarityVoices"_s
                        || m.value(u"key"_s) == u"evenVoices"_s;
        EXPECT_EQ(m.value(u"on"_s).toBool(), on) << m.value(u"key"_s).toString().toStdString();
    }

    // The chip that is on, pressed again, writes the same values and changes nothing seen.
    panel.setStyleText(u"clean"_s);
    EXPECT_EQ(changed.count(), 1);
    // "custom" is no row to write; an unknown name neither.
    panel.setStyleText(u"custom"_s);
    panel.setStyleText(u"loud"_s);
    EXPECT_EQ(panel.styleText(), u"clean"_s);
    EXPECT_EQ(changed.count(), 1);
}

TEST(VoiceFilterPanelModel, OneSwitchLeavesTheStyleAndSettingTheRowByHandLightsItsChip)
{
    TemporaryVoiceSettings temp;
    VoiceFilterPanelModel panel(temp.settings, {});
    QSignalSpy changed(&panel, &VoiceFilterPanelModel::changed);
    panel.setEffect(u"spreadVoices"_s, false);
    EXPECT_EQ(panel.styleText(), u"custom"_s);
    EXPECT_EQ(panel.description(), u"Свои настройки — смотрите «Детально»."_s);
    EXPECT_EQ(changed.count(), 1);
    panel.setEffect(u"spreadVoices"_s, true);
    EXPECT_EQ(panel.styleText(), u"cinema"_s);

    // The game row switched by hand, and from elsewhere than the panel.
    panel.setEffect(u"levelVoices"_s, false);
    temp.settings.setClarityVoices(false);
    panel.setEffect(u"evenVoices"_s, false);
    EXPECT_EQ(panel.styleText(), u"game"_s);
    EXPECT_EQ(panel.description(), u"Эффекты сцены, но живая громкость — дубляж сливается со звуком игры."_s);
    EXPECT_EQ(changed.count(), 5);
}

TEST(VoiceFilterPanelModel, EachSampleButtonPlaysItsLineEffect)
{
    TemporaryVoiceSettings temp;
    QList<VoiceFX::Line> played;
    VoiceFilterPanelModel panel(temp.settings, [&](VoiceFX::Line line) { played << line; });
    for (const QString& name : {u"normal"_s, u"phone"_s, u"radio"_s, u"loud"_s}) panel.playSample(name);
    EXPECT_EQ(played, (QList<VoiceFX::Line>{VoiceFX::Line::Normal, VoiceFX::Line::Phone, VoiceFX::Line::Radio}));
}

// Every text the panel hands its view has its Ukrainian form: the view shows them through
// L10n.tr, where a missing pair would leave Russian in the Ukrainian interface.
TEST(VoiceFilterPanelModel, EveryShownTextHasItsUkrainianPair)
{
    TemporaryVoiceSettings temp;
    VoiceFilterPanelModel panel(temp.settings, {});
    QStringList texts;
    for (const QVariant& s : panel.styles()) texts << s.toMap().value(u"title"_s).toString();
    for (const QVariant& e : panel.effects())
        texts << e.toMap().value(u"title"_s).toString() << e.toMap().value(u"hint"_s).toString();
    for (Style s : {Style::Cinema, Style::Clean, Style::Game, Style::Custom})
        texts << VoiceFilterPanelModel::description(s);
    for (const QString& t : texts) EXPECT_TRUE(L10n::table().contains(t)) << t.toStdString();
}

}  // namespace
}  // namespace tolveramin
