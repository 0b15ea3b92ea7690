/*
 * Checks which translator a choice and a set of saved keys lead to, and the texts shown for it on
 * the chips, note, hint and readiness line. The table tests call the model's static functions with
 * plain arguments. The fixture tests build a model over temporary settings and a VideoSettings on
 * the same defaults, change one side and read the other back. A new key, mode or dubbing language
 * reaches the model through those two objects, while the local engine's readiness comes from a
 * callback and needs an explicit refresh().
 */
#include "ui/sound/translator_choice_model.h"

#include "fakes/temporary_voice_settings.h"
#include "support/wait.h"
#include "video/video_settings.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using C = TranslatorChoice;
using Keys = QSet<VoiceProvider>;
using Note = TranslatorChoiceModel::Note;

// The Fix texts are for lines already in the dubbing language, which are repaired and not
// translated; the texts without Fix are for real translation.
const QString kOpenAIFix = u"OpenAI исправляет ошибки распознавания субтитров по смыслу прошлых реплик, ~0,5–1 с на реплику. Текст уходит в OpenAI."_s;
const QString kGeminiFix = u"Gemini исправляет ошибки распознавания субтитров по смыслу прошлых реплик, ~0,5 с на реплику. Текст уходит в Google."_s;
const QString kOfflineFix = u"Субтитры озвучиваются как прочитаны, без интернета."_s;
const QString kFixHint = u"С ключом Gemini или OpenAI (вкладка «Голоса») ИИ будет исправлять ошибки распознавания с учётом прошлых реплик — «Авто» включит его сам."_s;
const QString kOpenAI = u"Переводит OpenAI: по смыслу, с учётом прошлых фраз и исправлением ошибок субтитров. Текст уходит в OpenAI."_s;
const QString kGemini = u"Переводит Gemini: быстро, по смыслу, с учётом прошлых фраз и исправлением ошибок субтитров. Текст уходит в Google."_s;
const QString kOffline = u"Переводит без интернета: Apertium на этом компьютере."_s;
// A model over fresh settings gives this text, not kOffline, because the web fallback starts
// switched on; a test that expects kOffline turns it off first.
const QString kOfflineWeb = u"Переводит Apertium на этом компьютере; чего он не знает, уходит в бесплатный веб-сервис MyMemory."_s;
const QString kHint = u"Для перевода по смыслу добавьте ключ Gemini (быстрее и дешевле) или OpenAI во вкладке «Голоса» — «Авто» включит его сам."_s;

// The note of each choice with each set of keys, in both modes. The two hints hide on
// different choices: repairing, when the choice is "offline"; translating, when the choice is
// a cloud service whose key is missing.
TEST(TranslatorChoiceModel, TheNoteFollowsTheTranslatorReallyUsedAndHidesItsHintWhereItShould)
{
    const Keys none, openAI{VoiceProvider::OpenAI}, gemini{VoiceProvider::Gemini},
        both{VoiceProvider::Gemini, VoiceProvider::OpenAI};
    // A chosen service without its key falls back to offline and not to the other service: Gemini
    // with only an OpenAI key expects kOfflineFix or kOffline. Auto with both keys expects Gemini.
    // An empty second member of the note means that no hint may be shown.
    const struct {
        C choice;
        Keys keys;
        bool fixOnly;
        bool web;
        Note note;
    } cases[] = {
        {C::Auto, none, true, false, {kOfflineFix, kFixHint}},
        {C::Auto, openAI, true, false, {kOpenAIFix, {}}},
        {C::Auto, both, true, false, {kGeminiFix, {}}},
        {C::Offline, none, true, false, {kOfflineFix, {}}},
        {C::Offline, both, true, false, {kOfflineFix, {}}},
        {C::Gemini, openAI, true, false, {kOfflineFix, {}}},
        {C::Gemini, none, true, false, {kOfflineFix, kFixHint}},
        {C::OpenAI, openAI, true, false, {kOpenAIFix, {}}},
        {C::Auto, none, false, false, {kOffline, kHint}},
        {C::Auto, openAI, false, false, {kOpenAI, {}}},
        {C::Auto, gemini, false, false, {kGemini, {}}},
        {C::Offline, none, false, false, {kOffline, kHint}},
        {C::Offline, gemini, false, false, {kOffline, {}}},
        {C::Gemini, openAI, false, false, {kOffline, {}}},
        {C::Gemini, none, false, false, {kOffline, {}}},
        {C::OpenAI, none, false, false, {kOffline, {}}},
        // With the web service as the fallback the note does not claim the text stays here.
        {C::Offline, none, false, true, {kOfflineWeb, kHint}},
        {C::Offline, none, true, true, {kOfflineFix, {}}},
    };
    for (const auto& c : cases) {
        const Note n = TranslatorChoiceModel::note(c.choice, c.keys, u"Apertium на этом компьютере"_s, c.fixOnly, c.web);
        EXPECT_EQ(n.first, c.note.first) << int(c.choice) << " keys " << c.keys.size() << " fix " << c.fixOnly;
        EXPECT_EQ(n.second, c.note.second) << int(c.choice) << " keys " << c.keys.size() << " fix " << c.fixOnly;
    }
}

TEST(TranslatorChoiceModel, ACloudChipNeedsItsKeyAndSaysWhichInItsTooltip)
{
    const struct {
        C choice;
        Keys keys;
        // One column serves both checks, so a row can't expect a disabled chip without giving its
        // reason. OpenAI with only a Gemini key must still ask for the OpenAI key.
        const char* tooltip;  // empty: available
    } cases[] = {
        {C::Auto, {}, ""},
        {C::Offline, {}, ""},
        {C::Gemini, {}, "Нужен ключ Gemini — добавьте его во вкладке «Голоса»"},
        {C::OpenAI, {}, "Нужен ключ OpenAI — добавьте его во вкладке «Голоса»"},
        {C::OpenAI, {VoiceProvider::Gemini}, "Нужен ключ OpenAI — добавьте его во вкладке «Голоса»"},
        {C::Gemini, {VoiceProvider::Gemini}, ""},
        {C::OpenAI, {VoiceProvider::OpenAI}, ""},
    };
    for (const auto& c : cases) {
        const QString expected = QString::fromUtf8(c.tooltip);
        EXPECT_EQ(TranslatorChoiceModel::available(c.choice, c.keys), expected.isEmpty()) << int(c.choice);
        EXPECT_EQ(TranslatorChoiceModel::tooltip(c.choice, c.keys), expected) << int(c.choice);
    }
}

class TranslatorChoiceModelOnSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both waits come before a test body, so that no key still being loaded can change a
        // chip's availability halfway through. The ASSERT in SetUp keeps the body from running if
        // loading does not end.
        temp.keys.waitIdle(10000);
        ASSERT_TRUE(testing::waitUntil([&] { return !temp.settings.keysLoading(); }, 10000));
    }
    QVariantMap chip(const TranslatorChoiceModel& model, const QString& value)
    {
        for (const QVariant& c : model.chips())
            if (c.toMap().value(u"value"_s) == value) return c.toMap();
        return {};
    }
    // Must stay above video, which is built on temp.defaults: members are built in this order and
    // destroyed in the reverse one.
    TemporaryVoiceSettings temp;
    VideoSettings video{temp.defaults};
};

TEST_F(TranslatorChoiceModelOnSettings, TheChipsSetTheTranslatorOfTheCurrentModeAndFollowTheKeys)
{
    TranslatorChoiceModel model(temp.settings, video, nullptr);
    QSignalSpy changed(&model, &TranslatorChoiceModel::changed);
    EXPECT_EQ(model.choiceText(), u"auto"_s);
    // The starting mode is the game, so this write lands in the game's translator and leaves the
    // video's at Auto. After setMode below, the same setter writes the other one.
    model.setChoiceText(u"offline"_s);
    EXPECT_EQ(video.gameTranslator(), C::Offline);
    EXPECT_EQ(video.translator(), C::Auto);
    EXPECT_EQ(temp.defaults.stringValue(VideoSettings::kGameTranslatorKey), u"offline"_s);
    video.setMode(AppMode::Video);
    EXPECT_EQ(model.choiceText(), u"auto"_s);
    model.setChoiceText(u"openAI"_s);
    EXPECT_EQ(video.translator(), C::OpenAI);
    EXPECT_EQ(video.gameTranslator(), C::Offline);
    // A name that is no known choice is ignored: the translator stays at OpenAI instead of
    // dropping to Auto.
    model.setChoiceText(u"deepl"_s);
    EXPECT_EQ(video.translator(), C::OpenAI);
    EXPECT_GE(changed.count(), 3);

    // The chosen cloud chip without its key: still the choice, disabled, offline in effect.
    EXPECT_FALSE(chip(model, u"openAI"_s).value(u"available"_s).toBool());
    EXPECT_EQ(model.note(), kOfflineWeb);
    EXPECT_EQ(model.hint(), QString());
    const int before = int(changed.count());
    // The count is compared right after the call with no wait, so saveKey() has to announce the
    // new key before it returns.
    temp.settings.saveKey(u"sk-test"_s, VoiceProvider::OpenAI);
    EXPECT_GT(changed.count(), before);
    EXPECT_TRUE(chip(model, u"openAI"_s).value(u"available"_s).toBool());
    EXPECT_EQ(chip(model, u"openAI"_s).value(u"tooltip"_s).toString(), QString());
    EXPECT_EQ(model.note(), kOpenAI);
}

// The dub language card edits the game's translator and the video panel the video's, whatever
// the mode; the sound tab's follows the mode.
TEST_F(TranslatorChoiceModelOnSettings, AFixedScopeEditsItsOwnTranslatorInEitherMode)
{
    using S = TranslatorChoiceModel::Scope;
    struct Case {
        S scope;
        AppMode mode;
        bool writesGame;
    } const cases[] = {
        {S::Game, AppMode::Game, true},         {S::Game, AppMode::Video, true},
        {S::Video, AppMode::Game, false},       {S::Video, AppMode::Video, false},
        {S::CurrentMode, AppMode::Game, true},  {S::CurrentMode, AppMode::Video, false},
    };
    for (const Case& c : cases) {
        // The settings are shared by the six rounds, so both translators go back to Auto before
        // the next model is built; otherwise the Offline or Gemini left by the last round would
        // fail the checks.
        video.setGameTranslator(C::Auto);
        video.setTranslator(C::Auto);
        video.setMode(c.mode);
        TranslatorChoiceModel model(temp.settings, video, nullptr, c.scope);
        model.setChoiceText(u"offline"_s);
        EXPECT_EQ(video.gameTranslator(), c.writesGame ? C::Offline : C::Auto) << int(c.scope) << int(c.mode);
        EXPECT_EQ(video.translator(), c.writesGame ? C::Auto : C::Offline) << int(c.scope) << int(c.mode);
        EXPECT_EQ(model.choiceText(), u"offline"_s);
        // The other mode's translator moving does not move this one's chips.
        if (c.writesGame) video.setTranslator(C::Gemini);
        else video.setGameTranslator(C::Gemini);
        if (c.scope != S::CurrentMode) EXPECT_EQ(model.choiceText(), u"offline"_s);
    }
    video.setMode(AppMode::Game);
}

TEST_F(TranslatorChoiceModelOnSettings, GameLinesInTheDubbingLanguageAreOnlyRepaired)
{
    TranslatorChoiceModel model(temp.settings, video, nullptr);
    video.setWebTranslation(false);
    video.setGameSubtitles(u"ru"_s);
    temp.settings.setDubLanguage(DubLanguage::Russian);
    // Russian lines dubbed in Russian need no translation, so the note is the repair one; with
    // Ukrainian below, the same lines have to be translated.
    EXPECT_EQ(model.note(), kOfflineFix);
    temp.settings.setDubLanguage(DubLanguage::Ukrainian);
    EXPECT_EQ(model.note(), kOffline);
    // Without the local engine's answer, game mode has no readiness line.
    EXPECT_EQ(model.readiness(), QString());
}

TEST_F(TranslatorChoiceModelOnSettings, RussianGameLinesIntoUkrainianWaitForTheLocalEngine)
{
    TranslatorChoiceModel model(temp.settings, video, nullptr);
    bool ready = false;
    // The callback reads `ready` by reference when the model asks, so `ready` must outlive the
    // readiness queries. Flipping it sends no signal; refresh() below makes the model announce the
    // change.
    model.setLocalReady([&] { return ready; });
    video.setGameSubtitles(u"ru"_s);
    temp.settings.setDubLanguage(DubLanguage::Ukrainian);
    EXPECT_EQ(model.readiness(), u"Переводчик без интернета ещё не готов — он загрузится вместе с локальным движком."_s);
    QSignalSpy changed(&model, &TranslatorChoiceModel::changed);
    ready = true;
    model.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.readiness(), u"Офлайн-перевод с русского на украинский готов: Apertium в локальном движке."_s);
    // A cloud model in effect, or lines only repaired: the offline translator's state is no matter.
    temp.settings.saveKey(u"sk-test"_s, VoiceProvider::OpenAI);
    // The choice is still Auto, so the new OpenAI key moves translation to the cloud and the line
    // disappears; picking Offline next brings it back.
    EXPECT_EQ(model.readiness(), QString());
    model.setChoice(TranslatorChoice::Offline);
    EXPECT_FALSE(model.readiness().isEmpty());
    temp.settings.setDubLanguage(DubLanguage::Russian);
    EXPECT_EQ(model.readiness(), QString());
}

TEST(TranslatorChoiceModel, EveryReadinessAnswerHasItsOwnLine)
{
    // A set drops equal strings, so nine entries for nine states, the empty one included, prove
    // that no two share a line.
    QSet<QString> lines;
    for (const char* state : {"", "same", "ready", "gameModel", "viaRussian", "needsDownload", "unsupported",
                              "unknown", "auto"})
        lines.insert(TranslatorChoiceModel::readinessText(QString::fromLatin1(state)));
    EXPECT_EQ(lines.size(), 9);
    EXPECT_EQ(TranslatorChoiceModel::readinessText(u"something new"_s), TranslatorChoiceModel::readinessText(u"unknown"_s));
}

}  // namespace
}  // namespace tolveramin
