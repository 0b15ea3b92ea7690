#include "ui/onboarding/onboarding_model.h"

#include "features/ui_locale.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Step = OnboardingModel::Step;
using Facts = OnboardingModel::Facts;

TEST(OnboardingModel, StepsComeFromTheirNumberOnly)
{
    const struct {
        int value;
        std::optional<Step> step;
    } cases[] = {{-1, std::nullopt}, {0, Step::Access}, {1, Step::Source},
                 {2, Step::Language}, {3, Step::Zone}, {4, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(OnboardingModel::stepFromValue(c.value), c.step) << c.value;
}

TEST(OnboardingModel, EachStepIsDoneWhenItsGoalIsMet)
{
    Facts none;
    Facts window;
    window.windowChosen = true;
    Facts screenWithPicture;  // the whole screen: a picture, but no window chosen
    screenWithPicture.hasPicture = true;
    Facts windowWithPicture = window;
    windowWithPicture.hasPicture = true;
    Facts access;
    access.screenAccess = true;
    const struct {
        const char* what;
        Facts facts;
        Step step;
        bool done;
    } cases[] = {
        {"no access", none, Step::Access, false},
        {"access", access, Step::Access, true},
        {"whole screen", screenWithPicture, Step::Source, false},
        {"a window", window, Step::Source, true},
        {"window without a picture", window, Step::Zone, false},
        {"whole screen with a picture", screenWithPicture, Step::Zone, false},
        {"window with a picture", windowWithPicture, Step::Zone, true},
    };
    for (const auto& c : cases) EXPECT_EQ(OnboardingModel::isDone(c.step, c.facts), c.done) << c.what;
}

TEST(OnboardingModel, VoicesAreReadyForTheLanguageOrWithACloudService)
{
    const auto facts = [](bool local, bool ru, bool uk, bool zonos) {
        Facts f;
        f.localVoices = local;
        f.hasRussian = ru;
        f.hasUkrainian = uk;
        f.hasZonos = zonos;
        return f;
    };
    const struct {
        const char* what;
        DubLanguage language;
        Facts facts;
        bool ready;
    } cases[] = {
        {"cloud, nothing installed", DubLanguage::Ukrainian, facts(false, false, false, false), true},
        {"cloud, Spanish", DubLanguage::Spanish, facts(false, false, false, false), true},
        {"Russian installed", DubLanguage::Russian, facts(true, true, false, false), true},
        {"Russian missing", DubLanguage::Russian, facts(true, false, true, true), false},
        {"Ukrainian installed", DubLanguage::Ukrainian, facts(true, false, true, false), true},
        {"Ukrainian missing", DubLanguage::Ukrainian, facts(true, true, false, true), false},
        {"Spanish without the second engine", DubLanguage::Spanish, facts(true, true, false, false), false},
        {"Portuguese without the Russian base", DubLanguage::Portuguese, facts(true, false, false, true), false},
        {"Portuguese with both", DubLanguage::Portuguese, facts(true, true, false, true), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnboardingModel::voicesReady(c.language, c.facts), c.ready) << c.what;
        Facts f = c.facts;
        f.language = c.language;
        EXPECT_EQ(OnboardingModel::isDone(Step::Language, f), c.ready) << c.what;
    }
}

TEST(OnboardingModel, TheAccessStepIsLeftOutWhenTheScreenCanBeCaptured)
{
    Facts facts;
    OnboardingModel model([&] { return facts; });

    facts.screenAccess = true;
    model.begin();
    EXPECT_EQ(model.steps(), (QList<Step>{Step::Source, Step::Language, Step::Zone}));
    EXPECT_EQ(model.step(), Step::Source);
    EXPECT_EQ(model.counter(), u"Шаг 1 из 3"_s);
    EXPECT_EQ(model.heading(), u"Где играешь?"_s);
    EXPECT_FALSE(model.canGoBack());

    // Decided once per showing: access lost meanwhile does not bring the step back.
    facts.screenAccess = false;
    model.next();
    EXPECT_EQ(model.counter(), u"Шаг 2 из 3"_s);
    model.goTo(int(Step::Access));
    EXPECT_EQ(model.step(), Step::Language);

    // A new showing decides again.
    model.begin();
    EXPECT_EQ(model.steps().size(), 4);
    EXPECT_EQ(model.step(), Step::Access);
    EXPECT_EQ(model.counter(), u"Шаг 1 из 4"_s);
}

TEST(OnboardingModel, MovesFollowTheListAndNeverWaitForACheckMark)
{
    Facts facts;  // nothing done at all
    OnboardingModel model([&] { return facts; });
    QSignalSpy finished(&model, &OnboardingModel::finished);
    model.begin();

    model.next();  // access still missing, yet the wizard moves on
    EXPECT_EQ(model.step(), Step::Source);
    EXPECT_TRUE(model.canGoBack());

    model.goTo(int(Step::Zone));  // the stepper jumps anywhere
    EXPECT_TRUE(model.isLast());
    model.next();  // nothing after the last
    EXPECT_EQ(model.step(), Step::Zone);
    model.back();
    EXPECT_EQ(model.step(), Step::Language);
    model.back();
    model.back();
    EXPECT_EQ(model.step(), Step::Access);
    model.back();  // nothing before the first
    EXPECT_EQ(model.step(), Step::Access);
    model.goTo(7);  // no such step
    EXPECT_EQ(model.step(), Step::Access);
    EXPECT_EQ(finished.count(), 0);
    model.finish();
    EXPECT_EQ(finished.count(), 1);
}

TEST(OnboardingModel, StepperItemsCarryTheirNumberAndCheckMark)
{
    Facts facts;
    facts.windowChosen = true;
    OnboardingModel model([&] { return facts; });
    model.begin();
    const QVariantList items = model.stepItems();
    ASSERT_EQ(items.size(), 4);
    const struct {
        Step step;
        const char* label;
        bool done;
    } want[] = {{Step::Access, "Доступ", false}, {Step::Source, "Игра", true},
                {Step::Language, "Язык", false}, {Step::Zone, "Субтитры", false}};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap item = items[i].toMap();
        EXPECT_EQ(item[u"step"_s].toInt(), int(want[i].step));
        EXPECT_EQ(item[u"label"_s].toString(), QString::fromUtf8(want[i].label));
        EXPECT_EQ(item[u"done"_s].toBool(), want[i].done) << want[i].label;
        EXPECT_EQ(item[u"number"_s].toString(), QString::number(i + 1));
    }
}

TEST(OnboardingModel, CounterSpeaksTheInterfaceLanguage)
{
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    EXPECT_EQ(OnboardingModel::counterText(OnboardingModel::stepsFor(true), Step::Language), u"Крок 2 з 3"_s);
    // A step outside the list counts as the first.
    EXPECT_EQ(OnboardingModel::counterText(OnboardingModel::stepsFor(true), Step::Access), u"Крок 1 з 3"_s);
    UILocale::shared().setLanguage(UILocale::Russian);
}

TEST(OnboardingModel, TheLanguagePageStoresOnlyAKnownLanguage)
{
    Facts facts;
    QList<DubLanguage> stored;
    OnboardingModel model([&] { return facts; }, [&](DubLanguage language) {
        stored << language;
        facts.language = language;
    });
    EXPECT_EQ(model.language(), u"russian"_s);
    model.setLanguage(u"portuguese"_s);
    model.setLanguage(u"klingon"_s);
    model.setLanguage(u""_s);
    EXPECT_EQ(stored, QList<DubLanguage>{DubLanguage::Portuguese});
    EXPECT_EQ(model.language(), u"portuguese"_s);
}

}  // namespace
}  // namespace tolveramin
