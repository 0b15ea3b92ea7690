/*
 * Checks the wizard's model: which steps it shows, when a step counts as done, how moves between
 * steps behave, and how voice downloads start, chain and get cancelled. The model holds no facts
 * of its own in these tests; it asks a callback that returns a local Facts, so a test changes that
 * variable and then calls the model again. Actions go the other way, through an Engine of
 * callbacks that a fake records as text. Interface texts depend on the shared UILocale, which
 * tests that switch it must set back to Russian.
 */
#include "ui/onboarding/onboarding_model.h"

#include "features/ui_locale.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Step = OnboardingModel::Step;
using Facts = OnboardingModel::Facts;

TEST(OnboardingModel, StepsComeFromTheirNumberOnly)
{
    // Values just outside both ends, -1 and 4, must give no step instead of being clamped to the
    // nearest one.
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
    // The source step needs a chosen window, so a picture of the whole screen does not complete
    // it. The zone step needs both the window and its picture: either one alone leaves it open.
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
    // The parameter order is local, Russian, Ukrainian, Zonos, which is how the four flags in the
    // rows below must be read. The language stays at its default here and is filled in by the
    // loop.
    const auto facts = [](bool local, bool ru, bool uk, bool zonos) {
        Facts f;
        f.localVoices = local;
        f.hasRussian = ru;
        f.hasUkrainian = uk;
        f.hasZonos = zonos;
        return f;
    };
    // With local set to false, a row is ready whatever is installed. Otherwise Russian and
    // Ukrainian need their own voices, while Spanish and Portuguese need the Russian voices and
    // Zonos together, so having one of the two is not enough.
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
        // The language step must agree with voicesReady(), so the same row is checked again
        // through isDone(), which takes the language from the facts instead of from an argument.
        Facts f = c.facts;
        f.language = c.language;
        EXPECT_EQ(OnboardingModel::isDone(Step::Language, f), c.ready) << c.what;
    }
}

TEST(OnboardingModel, TheAccessStepIsLeftOutWhenTheScreenCanBeCaptured)
{
    Facts facts;
    // The lambda captures facts by reference, so the assignments below reach the model at its next
    // read without a setter.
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
    // Access is a valid step but is not in this showing's list, so the jump is ignored and the
    // model stays on Language, where next() had put it.
    model.goTo(int(Step::Access));
    EXPECT_EQ(model.step(), Step::Language);

    // A new showing decides again.
    model.begin();
    // The access flag is still false from above, so begin() now builds the full list of four and
    // starts from its first entry.
    EXPECT_EQ(model.steps().size(), 4);
    EXPECT_EQ(model.step(), Step::Access);
    EXPECT_EQ(model.counter(), u"Шаг 1 из 4"_s);
}

TEST(OnboardingModel, MovesFollowTheListAndNeverWaitForACheckMark)
{
    Facts facts;  // nothing done at all
    OnboardingModel model([&] { return facts; });
    // The spy shows that next() on the last step does not end the wizard: the count is still 0
    // after all the moves and becomes 1 with finish().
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
    // Two steps back from Language pass Source and reach Access, the first in the list, so the
    // back() after them has nowhere to go.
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
    // Nothing but the window is set, so the source item alone carries a check mark. Having four
    // items also proves that the access step is in the list, which the expected order below relies
    // on.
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
        // The number shown is the position in the list counted from one and is stored as text,
        // while "step" holds the enum value. The two would differ by more than one if the access
        // step were left out.
        EXPECT_EQ(item[u"number"_s].toString(), QString::number(i + 1));
    }
}

TEST(OnboardingModel, CounterSpeaksTheInterfaceLanguage)
{
    // The locale is shared by the whole process, so it is set back to Russian at the end;
    // otherwise later tests that expect Russian texts would fail. With access granted the list is
    // Source, Language, Zone, which makes Language the second of three.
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
    // The second callback is the model's only way to save a choice here. It writes into facts as
    // well, so language() reads the new value back through the first callback.
    OnboardingModel model([&] { return facts; }, [&](DubLanguage language) {
        stored << language;
        facts.language = language;
    });
    EXPECT_EQ(model.language(), u"russian"_s);
    model.setLanguage(u"portuguese"_s);
    model.setLanguage(u"klingon"_s);
    model.setLanguage(u""_s);
    // Three calls leave one stored entry: the unknown name and the empty one are dropped before
    // the callback, and the earlier choice stays in force.
    EXPECT_EQ(stored, QList<DubLanguage>{DubLanguage::Portuguese});
    EXPECT_EQ(model.language(), u"portuguese"_s);
}


// The local engine as the language page sees it: the facts it reads and the calls it makes.
struct FakeEngine {
    // Each action appends a line to calls, so a test can compare both the arguments and the order.
    // Nothing here changes facts: a test plays the engine's progress by editing them itself.
    Facts facts;
    QStringList calls;
    OnboardingModel::Engine actions()
    {
        // The lambdas hold this, so the fake must stay in place and outlive the model that
        // received them. The tests declare it before the model, and locals are destroyed in
        // reverse order.
        OnboardingModel::Engine e;
        e.install = [this](const QStringList& ru, bool uk) {
            calls << u"install ru=%1 uk=%2"_s.arg(ru.join(u','), uk ? u"yes"_s : u"no"_s);
        };
        e.installZonos = [this] { calls << u"installZonos"_s; };
        e.cancelInstall = [this] { calls << u"cancelInstall"_s; };
        e.cancelZonos = [this] { calls << u"cancelZonos"_s; };
        e.useInstalled = [this] { calls << u"useInstalled"_s; };
        return e;
    }
};

// Leaves localVoices at its default, which the tests below treat as the local engine; a cloud case
// has to switch it off explicitly.
Facts local(DubLanguage language, bool engine, bool ru, bool uk = false, bool zonos = false)
{
    Facts f;
    f.language = language;
    f.engineInstalled = engine;
    f.hasRussian = ru;
    f.hasUkrainian = uk;
    f.hasZonos = zonos;
    return f;
}

TEST(OnboardingModel, TheDownloadOfferNamesItsSizeAndStartsWhatTheLanguageNeeds)
{
    // The sizes add up from parts: 2,2 for the Russian voices, 1,2 for the Ukrainian and 1,7 for
    // the second engine, so Spanish from nothing is 2,2 + 1,7 = 3,9. The extra 1,4 appears when
    // the base engine is not installed yet. followUp is true where the Russian base has to be
    // installed before the second engine can be.
    const struct {
        const char* what;
        Facts facts;
        const char* text;
        QStringList calls;
        bool followUp;
    } cases[] = {
        {"Russian without the engine", local(DubLanguage::Russian, false, false),
         "Голоса нужно скачать · 2,2 ГБ + 1,4 ГБ при первой загрузке", {u"install ru=4bit uk=no"_s}, false},
        {"Ukrainian with the engine there", local(DubLanguage::Ukrainian, true, true), "Голоса нужно скачать · 1,2 ГБ",
         {u"install ru= uk=yes"_s}, false},
        {"Spanish without anything", local(DubLanguage::Spanish, false, false),
         "Голоса нужно скачать · 3,9 ГБ + 1,4 ГБ при первой загрузке", {u"install ru=4bit uk=no"_s}, true},
        {"Spanish with the Russian voices", local(DubLanguage::Spanish, true, true), "Голоса нужно скачать · 1,7 ГБ",
         {u"installZonos"_s}, false},
        {"Portuguese, engine there but no Russian voices", local(DubLanguage::Portuguese, true, false),
         "Голоса нужно скачать · 3,9 ГБ", {u"install ru=4bit uk=no"_s}, true},
    };
    for (const auto& c : cases) {
        FakeEngine engine{c.facts, {}};
        OnboardingModel model([&] { return engine.facts; });
        model.setEngine(engine.actions());
        model.begin();
        EXPECT_EQ(model.voiceStatusNow(), int(OnboardingModel::VoiceStatus::Offer)) << c.what;
        EXPECT_EQ(model.voiceText(), QString::fromUtf8(c.text)) << c.what;
        // One click makes exactly one engine call. If both parts are missing, the base install
        // starts and zonosAfterBase() remembers that the second engine is still due.
        model.download();
        EXPECT_EQ(engine.calls, c.calls) << c.what;
        EXPECT_EQ(model.zonosAfterBase(), c.followUp) << c.what;
    }
}

TEST(OnboardingModel, TheLanguageRowFollowsTheInstallsAndTheVoices)
{
    // A progress of 0.999 must read 99%, not 100%: the value is cut, not rounded, so the row does
    // not claim to be complete while the install is still running.
    Facts base = local(DubLanguage::Russian, false, false);
    base.installing = true;
    base.installStep = u"Скачиваю голоса"_s;
    base.installProgress = 0.999;
    Facts second = local(DubLanguage::Spanish, true, true);
    second.zonosInstalling = true;
    second.zonosStep = u"Ставлю второй движок"_s;
    second.zonosProgress = 0.42;
    Facts cloud = local(DubLanguage::Spanish, false, false);
    cloud.localVoices = false;
    // Both errors are set on purpose, to show that the base install's message wins. The offer
    // stays visible beside it, so the download can be tried again.
    Facts failed = local(DubLanguage::Ukrainian, true, true);
    failed.zonosError = u"Не удалось скачать"_s;
    failed.installError = u"Нет места на диске"_s;
    using Status = OnboardingModel::VoiceStatus;
    const struct {
        const char* what;
        Facts facts;
        Status status;
        const char* step;
        const char* percent;
        const char* text;
        const char* error;
    } cases[] = {
        {"the base install runs", base, Status::Installing, "Скачиваю голоса", "99%", "", ""},
        {"the second engine installs", second, Status::ZonosInstalling, "Ставлю второй движок", "42%", "", ""},
        {"a cloud service speaks", cloud, Status::Ready, "", "0%", "Голоса готовы — Español", ""},
        {"Ukrainian voices there", local(DubLanguage::Ukrainian, true, false, true), Status::Ready, "", "0%",
         "Голоса готовы — Українська", ""},
        {"the base install's error first", failed, Status::Offer, "", "0%", "Голоса нужно скачать · 1,2 ГБ",
         "Нет места на диске"},
    };
    for (const auto& c : cases) {
        // No engine is attached, because the status, texts and percentage are read from the facts
        // alone.
        OnboardingModel model([&] { return c.facts; });
        EXPECT_EQ(model.voiceStatusNow(), int(c.status)) << c.what;
        EXPECT_EQ(model.progressStep(), QString::fromUtf8(c.step)) << c.what;
        EXPECT_EQ(model.progressPercent(), QString::fromUtf8(c.percent)) << c.what;
        EXPECT_EQ(model.voiceText(), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(model.installErrorText(), QString::fromUtf8(c.error)) << c.what;
    }
    // Every chip is ready with a cloud service.
    OnboardingModel model([&] { return cloud; });
    for (const QVariant& chip : model.languageItems()) EXPECT_TRUE(chip.toMap()[u"ready"_s].toBool());
}

TEST(OnboardingModel, PercentIsTheWholeNumberOfAFiniteProgress)
{
    // NaN and infinity give 0%, and finite values outside the range are held to its ends, so 1.7
    // reads 100% and -0.3 reads 0%.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.999, "99%"}, {0, "0%"}, {1, "100%"}, {0.5, "50%"}, {std::nan(""), "0%"},
                 {std::numeric_limits<double>::infinity(), "0%"}, {1.7, "100%"}, {-0.3, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(OnboardingModel::percent(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(OnboardingModel, TheSecondEngineFollowsABaseInstallOnlyWhenTheRussianVoicesCame)
{
    FakeEngine engine{local(DubLanguage::Spanish, false, false), {}};
    OnboardingModel model([&] { return engine.facts; });
    model.setEngine(engine.actions());
    model.begin();
    model.download();
    // Drops the install call already covered by another test, so the lists below start with what
    // the model does when the install ends.
    engine.calls.clear();
    // The end of an install is a change between two refreshes: one sees installing as true, the
    // next sees it as false. Without this first refresh there would be no change to react to.
    engine.facts.installing = true;
    model.refresh();

    // The install failed: the engine is there, the Russian voices not. The server is used,
    // the second engine waits.
    engine.facts.installing = false;
    engine.facts.engineInstalled = true;
    model.refresh();
    EXPECT_EQ(engine.calls, QStringList{u"useInstalled"_s});
    EXPECT_TRUE(model.zonosAfterBase());

    // "Скачать" again (the offer is back); this time the voices come, and the second engine
    // starts once, on its own.
    model.download();
    engine.facts.installing = true;
    model.refresh();
    engine.facts.installing = false;
    engine.facts.hasRussian = true;
    model.refresh();
    model.refresh();  // a later change starts nothing more
    // Each finished base install first puts the installed engine to use, even the failed one. The
    // second engine follows after that, and just once, because starting it clears the pending
    // flag.
    EXPECT_EQ(engine.calls, (QStringList{u"useInstalled"_s, u"install ru=4bit uk=no"_s, u"useInstalled"_s,
                                         u"installZonos"_s}));
    EXPECT_FALSE(model.zonosAfterBase());
}

TEST(OnboardingModel, ABaseInstallCancelledOrEndedAfterTheWizardClosedStartsNothing)
{
    // Cancelled: the follow-up goes with it.
    FakeEngine engine{local(DubLanguage::Portuguese, false, false), {}};
    OnboardingModel model([&] { return engine.facts; });
    model.setEngine(engine.actions());
    model.begin();
    model.download();
    engine.facts.installing = true;
    model.refresh();
    // Cancelling while the base install runs calls cancelInstall and also forgets the second
    // engine. The facts below then report the Russian voices as present, yet no installZonos
    // follows.
    model.cancelDownload();
    EXPECT_FALSE(model.zonosAfterBase());
    engine.facts.installing = false;
    engine.facts.engineInstalled = engine.facts.hasRussian = true;
    model.refresh();
    EXPECT_EQ(engine.calls, (QStringList{u"install ru=4bit uk=no"_s, u"cancelInstall"_s, u"useInstalled"_s}));

    // Ended after the wizard was closed: the install goes on in the engine, the wizard does nothing.
    FakeEngine later{local(DubLanguage::Spanish, false, false), {}};
    OnboardingModel closed([&] { return later.facts; });
    closed.setEngine(later.actions());
    closed.begin();
    closed.download();
    later.facts.installing = true;
    closed.refresh();
    // After finish() the end of the install is ignored altogether: unlike the cancelled case, not
    // even useInstalled is called, and the list keeps its single entry.
    closed.finish();
    later.facts.installing = false;
    later.facts.engineInstalled = later.facts.hasRussian = true;
    closed.refresh();
    EXPECT_EQ(later.calls, QStringList{u"install ru=4bit uk=no"_s});

    // The second engine's own install is cancelled on its own.
    FakeEngine zonos{local(DubLanguage::Spanish, true, true), {}};
    // With zonosInstalling set, the same cancelDownload() goes to cancelZonos and leaves the base
    // install alone. No begin() or download() is needed first, since the choice rests on the
    // facts.
    zonos.facts.zonosInstalling = true;
    OnboardingModel second([&] { return zonos.facts; });
    second.setEngine(zonos.actions());
    second.cancelDownload();
    EXPECT_EQ(zonos.calls, QStringList{u"cancelZonos"_s});
}

TEST(OnboardingModel, TheAccessHelpSaysHowToGetCaptureOnThisDesktop)
{
    Facts access;
    access.screenAccess = true;
    Facts wayland;
    wayland.waylandOnly = true;
    // The refusal text is set here too, but the first line expected is the advice about X11. In
    // the X session below, the refusal itself comes first.
    wayland.accessRefusal = u"Нет доступа к захвату экрана."_s;
    Facts xError;
    xError.accessRefusal = u"X-сервер не отвечает."_s;
    const struct {
        const char* what;
        Facts facts;
        qsizetype lines;
        const char* first;
    } cases[] = {
        {"access", access, 0, ""},
        {"a Wayland-only session", wayland, 2, "1. Окна других программ снимаются только в сеансе X11 или XWayland"},
        {"an X session that refuses", xError, 2, "X-сервер не отвечает."},
    };
    for (const auto& c : cases) {
        const QStringList help = OnboardingModel::accessHelp(c.facts);
        // Must be an assertion that ends the test, because first() on an empty list is invalid.
        // The row with access expects no lines and skips that check.
        ASSERT_EQ(help.size(), c.lines) << c.what;
        if (c.lines) EXPECT_TRUE(help.first().startsWith(QString::fromUtf8(c.first))) << c.what;
    }
}

TEST(OnboardingModel, TheLanguagePageSpeaksUkrainian)
{
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    Facts facts = local(DubLanguage::Russian, false, false);
    OnboardingModel model([&] { return facts; });
    // The text is built in the language in force at the time of the call, so both strings are
    // taken before the locale goes back to Russian.
    const QString offer = model.voiceText();
    facts.localVoices = false;
    const QString ready = model.voiceText();
    UILocale::shared().setLanguage(UILocale::Russian);
    EXPECT_FALSE(offer.contains(u"нужно"_s)) << offer.toStdString();
    EXPECT_TRUE(offer.endsWith(u"2,2 ГБ + 1,4 ГБ під час першого завантаження"_s)) << offer.toStdString();
    EXPECT_EQ(ready, u"Голоси готові — Русский"_s);  // each language in its own name
}

}  // namespace
}  // namespace tolveramin
