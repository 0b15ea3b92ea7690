/*
 * Checks the model behind the key guide sheet without a screen: the provider it opens on, the
 * texts it shows, and the hand-over of that provider once the sheet has closed. The settings come
 * from a temporary store and time from a fake clock, so the pause before the hand-over costs no
 * real time. Tests move the model with start() or setIndex() and read its texts afterwards. The
 * language switch is shared by the process, so the fixture puts it back after each test.
 */
#include "ui/voices/key_guide_sheet_model.h"

#include "cloudtts/key_guide.h"
#include "features/l10n.h"
#include "fakes/fake_sleeper.h"
#include "fakes/temporary_voice_settings.h"
#include "support/qt_print.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The order of the fields matters: the model is built over the settings and the sleeper, and the
// sleeper over the clock, so each is declared after what it uses and destroyed before it.
class KeyGuideSheetModelTest : public ::testing::Test {
protected:
    // The other tests compare Russian strings, so a language left on Ukrainian would break them.
    void TearDown() override { L10n::setUkrainian(false); }

    TemporaryVoiceSettings temp;
    FakeClock clock;
    FakeSleeper sleeper{clock};
    KeyGuideSheetModel model{temp.settings, sleeper};
};

TEST_F(KeyGuideSheetModelTest, OpensOnTheChosenCloudProviderAndOnElevenLabsForTheLocalEngine)
{
    // The local engine has no key to guide to, so start() falls back to ElevenLabs.
    temp.settings.setProvider(VoiceProvider::Local);
    model.start();
    EXPECT_EQ(model.provider(), u"elevenLabs"_s);
    EXPECT_EQ(model.steps().size(), 5);
    EXPECT_EQ(model.steps().last(), KeyGuide::closingStep());

    temp.settings.setProvider(VoiceProvider::Gemini);
    // The same model is started again: start() must read the provider anew and not keep the
    // earlier segment.
    model.start();
    EXPECT_EQ(model.provider(), u"gemini"_s);
    // Gemini's billing is on its cloud console, not on the key site.
    EXPECT_NE(model.topUpUrl().host(), model.siteUrl().host());
    EXPECT_EQ(model.siteLabel(), u"Открыть aistudio.google.com"_s);
    EXPECT_EQ(model.steps().size(), 4);
}

TEST_F(KeyGuideSheetModelTest, BadgeAndKeyButtonFollowTheSegmentAndTheSavedKeys)
{
    struct Row {
        int index;
        const char* badge;
        bool free;
    } rows[] = {{0, "Бесплатно для начала", true}, {1, "Платно", false}, {2, "Бесплатно для начала", true},
                {3, "Бесплатно для начала", true}, {4, "Бесплатно для начала", true}, {5, "Платно", false}};
    for (const Row& row : rows) {
        model.setIndex(row.index);
        EXPECT_EQ(model.badge(), QString::fromUtf8(row.badge)) << row.index;
        EXPECT_EQ(model.free(), row.free) << row.index;
    }

    // The loop ended on segment 5, so going to 2 is a real change. The spy is made after the loop
    // and counts from zero.
    QSignalSpy changed(&model, &KeyGuideSheetModel::changed);
    model.setIndex(2);
    EXPECT_EQ(model.keyButtonText(), u"Вставить ключ"_s);
    EXPECT_EQ(model.segments().at(2), u"Azure"_s);
    // Nothing is called on the model here: it must notice the saved key through the settings.
    temp.settings.saveKey(u"azure-key"_s, VoiceProvider::Azure);
    EXPECT_EQ(model.keyButtonText(), u"Изменить ключ"_s);
    EXPECT_EQ(model.segments().at(2), u"Azure ✓"_s);
    EXPECT_EQ(model.segments().at(0), u"ElevenLabs"_s);
    EXPECT_EQ(changed.count(), 2);  // the segment, then the saved key
    // Segment 2 is already shown and 9 lies past the last one, 5, so neither call may signal.
    model.setIndex(2);
    model.setIndex(9);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(KeyGuideSheetModelTest, TheKeyButtonClosesFirstAndHandsOverTheShownProviderALittleLater)
{
    QList<QString> events;
    std::optional<SteadyTime> handedAt;
    // The sleeper moves this same clock, so the time between press and hand-over comes out as
    // exactly the wait asked for.
    const SteadyTime pressedAt = clock.now();
    QObject::connect(&model, &KeyGuideSheetModel::closeRequested, [&] { events << u"close"_s; });
    model.addKey = [&](VoiceProvider provider) {
        events << rawValue(provider);
        handedAt = clock.now();
    };
    model.setIndex(0);
    model.setIndex(2);  // switched to Azure before the press
    model.requestKey();
    EXPECT_EQ(events, (QList<QString>{u"close"_s, u"azure"_s}));
    EXPECT_EQ(sleeper.waits, QList<double>{0.35});
    ASSERT_TRUE(handedAt);
    EXPECT_DOUBLE_EQ(secondsBetween(pressedAt, *handedAt), 0.35);
}

TEST_F(KeyGuideSheetModelTest, EveryGuideTextHasAUkrainianForm)
{
    L10n::setUkrainian(true);
    for (int i = 0; i < KeyGuideSheetModel::cloudProviders().size(); ++i) {
        model.setIndex(i);
        QStringList texts = model.steps() + model.notes();
        texts << model.price() << model.badge() << model.keyButtonText() << model.siteLabel();
        for (const QString& text : texts) {
            // Russian-only letters show a text left untranslated.
            EXPECT_FALSE(text.contains(QRegularExpression(u"[ыэъё]"_s))) << text.toStdString();
        }
        // The site's name must survive translation, since the first step sends the user there.
        EXPECT_TRUE(model.steps().first().contains(KeyGuide::of(model.shown())->site)) << model.steps().first().toStdString();
    }
}

}  // namespace
}  // namespace tolveramin
