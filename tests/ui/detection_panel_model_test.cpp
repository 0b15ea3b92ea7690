/*
 * Checks the pitch readout, the default-gender setting and the gender chips without a window,
 * reading the strings and values a view would show. Tests of stored state build the panel over
 * temporary settings, so a write through the panel can be read back from the settings and the
 * reverse. Signal spies count the notifications, which pins down when a repeated or refused value
 * stays silent. The readout text and the chips come from static functions that take the interface
 * language from shared state.
 */
#include "ui/sound/detection_panel_model.h"

#include "fakes/temporary_voice_settings.h"
#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The comparison keeps the fraction, the number drops it.
TEST(DetectionPanelModel, TheReadoutNamesTheGenderOfThePitchWithItsWholeHertz)
{
    // The bounds are uneven: 170 itself is already female and 155 itself is still male, while
    // anything strictly between is undecided. So 169.9 prints 169 and 155.4 prints 155, yet both
    // stay undecided. The last row is a pitch beyond the range of int, which has to stop at
    // 2147483647 instead of overflowing.
    const struct {
        std::optional<float> pitch;
        const char* text;
    } cases[] = {
        {std::nullopt, "Слышу: речи нет"},
        {170.0F, "Слышу: 170 Гц · женский"},
        {231.6F, "Слышу: 231 Гц · женский"},
        {169.9F, "Слышу: 169 Гц · не определён"},
        {155.4F, "Слышу: 155 Гц · не определён"},
        {155.0F, "Слышу: 155 Гц · мужской"},
        {98.7F, "Слышу: 98 Гц · мужской"},
        {1e12F, "Слышу: 2147483647 Гц · женский"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectionPanelModel::hearing(c.pitch), QString::fromUtf8(c.text)) << c.pitch.value_or(-1);
}

TEST(DetectionPanelModel, TheReadoutShowsOnlyWhileDetectionIsOnAndTheReaderRuns)
{
    TemporaryVoiceSettings temp;
    DetectionPanelModel panel(temp.settings);
    QSignalSpy hearing(&panel, &DetectionPanelModel::hearingChanged);
    EXPECT_FALSE(panel.hearingShown());
    panel.setRunning(true);
    EXPECT_TRUE(panel.hearingShown());
    panel.setPitchValue(QVariant(182.5F));
    EXPECT_EQ(panel.hearingText(), u"Слышу: 182 Гц · женский"_s);
    // The same pitch again is no change; a pitch that is no number reads as no speech.
    panel.setPitchValue(QVariant(182.5F));
    // One signal for the reader starting and one for 182.5; the repeat adds none.
    EXPECT_EQ(hearing.count(), 2);
    panel.setPitchValue(QVariant(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(panel.hearingText(), u"Слышу: речи нет"_s);
    panel.setUseAudioDetection(false);
    EXPECT_FALSE(temp.settings.useAudioDetection());
    EXPECT_FALSE(panel.hearingShown());
    // The NaN pitch gave the third signal and switching detection off the fourth, since hiding the
    // readout is also a change to it.
    EXPECT_EQ(hearing.count(), 4);
    // Detection goes back on first, so the stopped reader is the one reason left for the readout
    // to be hidden.
    panel.setUseAudioDetection(true);
    panel.setRunning(false);
    EXPECT_FALSE(panel.hearingShown());
}

TEST(DetectionPanelModel, TheDefaultGenderIsWrittenOnlyAsAGender)
{
    TemporaryVoiceSettings temp;
    DetectionPanelModel panel(temp.settings);
    EXPECT_EQ(panel.defaultGender(), u"male"_s);
    QSignalSpy changed(&panel, &DetectionPanelModel::defaultGenderChanged);
    panel.setDefaultGender(u"female"_s);
    EXPECT_EQ(temp.settings.defaultGender(), Gender::Female);
    panel.setDefaultGender(u"nobody"_s);
    EXPECT_EQ(temp.settings.defaultGender(), Gender::Female);
    EXPECT_EQ(changed.count(), 1);
    // A stored "unknown", which the two-chip switch cannot choose, matches none of its chips.
    temp.settings.setDefaultGender(Gender::Unknown);
    // This write bypassed the panel, so the getter has to follow the settings and not a copy of
    // its own.
    EXPECT_EQ(panel.defaultGender(), u"unknown"_s);
    for (const QVariant& chip : GenderChips::chips({u"female"_s, u"male"_s}))
        EXPECT_NE(chip.toMap().value(u"value"_s), panel.defaultGender());
}

TEST(GenderChips, EachChipHasItsSignTooltipAndColourInTheOrderAsked)
{
    // No chip exists for "robot", so four names give three chips and the rest keep the order
    // asked.
    const QVariantList chips = GenderChips::chips({u"male"_s, u"unknown"_s, u"robot"_s, u"female"_s});
    ASSERT_EQ(chips.size(), 3);
    const struct {
        const char* value;
        const char* sign;
        const char* tooltip;
        const char* fill;
    } expected[] = {
        {"male", "♂", "Мужской", "#8ec8ff"},
        {"unknown", "?", "Не определён", "#ffffff"},
        {"female", "♀", "Женский", "#f7a6d8"},
    };
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const QVariantMap m = chips.at(i).toMap();
        EXPECT_EQ(m.value(u"value"_s).toString(), QString::fromUtf8(expected[i].value));
        EXPECT_EQ(m.value(u"sign"_s).toString(), QString::fromUtf8(expected[i].sign));
        EXPECT_EQ(m.value(u"tooltip"_s).toString(), QString::fromUtf8(expected[i].tooltip));
        EXPECT_EQ(m.value(u"fill"_s).toString(), QString::fromUtf8(expected[i].fill));
    }
}

TEST(DetectionPanelModel, InUkrainianTheComposedReadoutIsTranslatedWhole)
{
    TemporaryVoiceSettings temp;
    UILocale locale(temp.defaults);
    locale.setLanguage(UILocale::Ukrainian);
    // The strings are taken while Ukrainian is on and compared after Russian is back, so the
    // shared language is restored before any check. 160 Hz lies between the two bounds and gives
    // the undecided wording.
    const QString noSpeech = DetectionPanelModel::hearing(std::nullopt);
    const QString female = DetectionPanelModel::hearing(200.0F);
    const QString undecided = DetectionPanelModel::hearing(160.0F);
    const QString tooltip = GenderChips::chips({u"male"_s}).value(0).toMap().value(u"tooltip"_s).toString();
    locale.setLanguage(UILocale::Russian);
    EXPECT_EQ(noSpeech, u"Чую: мовлення немає"_s);
    EXPECT_EQ(female, u"Чую: 200 Гц · жіночий"_s);
    EXPECT_EQ(undecided, u"Чую: 160 Гц · не визначено"_s);
    EXPECT_EQ(tooltip, u"Чоловічий"_s);
}

}  // namespace
}  // namespace tolveramin
