// The dubbing-language card and its switch over the real voice and video settings: which setup
// the settings amount to, what a tile writes, the expert summary, and the switch's chips.
#include "ui/game/dub_language_card_model.h"
#include "ui/game/dub_language_switch_model.h"

#include "fakes/temporary_voice_settings.h"
#include "features/l10n.h"
#include "speech/voice_settings.h"
#include "video/video_settings.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

using Preset = DubLanguageCardModel::Preset;

// The members depend on their order: the video settings share the voice settings' store, and the
// card refers to both, so it is declared last and destroyed first. The interface language is
// shared by the whole process, so TearDown puts it back even after a failed check; otherwise later
// tests would read Ukrainian strings.
class DubLanguageCardModelTest : public ::testing::Test {
protected:
    void TearDown() override { L10n::setUkrainian(false); }

    TemporaryVoiceSettings m_voice;
    VideoSettings m_video{m_voice.defaults};
    DubLanguageCardModel m_card{m_voice.settings, m_video};
};

TEST_F(DubLanguageCardModelTest, ThePresetIsTheProviderWithTheStoredTranslatorChoice)
{
    // A local voice counts as the local setup with an automatic or offline translator and becomes
    // custom with an online one. A cloud voice is the mirror image: offline makes it custom, while
    // automatic or any online translator listed here keeps it cloud. Automatic therefore fits both
    // sides.
    const struct {
        VoiceProvider provider;
        TranslatorChoice translator;
        Preset preset;
    } rows[] = {
        {VoiceProvider::Local, TranslatorChoice::Auto, Preset::Local},
        {VoiceProvider::Local, TranslatorChoice::Offline, Preset::Local},
        {VoiceProvider::Local, TranslatorChoice::Gemini, Preset::Custom},
        {VoiceProvider::Local, TranslatorChoice::OpenAI, Preset::Custom},
        {VoiceProvider::Cartesia, TranslatorChoice::Offline, Preset::Custom},
        {VoiceProvider::Azure, TranslatorChoice::Auto, Preset::Cloud},
        {VoiceProvider::ElevenLabs, TranslatorChoice::Gemini, Preset::Cloud},
        {VoiceProvider::MiniMax, TranslatorChoice::OpenAI, Preset::Cloud},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(rawValue(r.provider).toStdString() + " " + kTranslatorChoiceText.rawValue(r.translator).toStdString());
        EXPECT_EQ(DubLanguageCardModel::preset(r.provider, r.translator), r.preset);
    }

    // The best voice is picked by a fixed ranking among the services that have a key. These rows
    // place Cartesia above Azure, OpenAI above Gemini, and ElevenLabs above both Gemini and
    // MiniMax. With no keys there is no best voice, and the caller has to choose its own fallback.
    const struct {
        QSet<VoiceProvider> keys;
        std::optional<VoiceProvider> best;
    } services[] = {
        {{}, std::nullopt},
        {{VoiceProvider::Azure, VoiceProvider::Cartesia}, VoiceProvider::Cartesia},
        {{VoiceProvider::Gemini, VoiceProvider::OpenAI}, VoiceProvider::OpenAI},
        {{VoiceProvider::Gemini, VoiceProvider::ElevenLabs, VoiceProvider::MiniMax}, VoiceProvider::ElevenLabs},
    };
    for (const auto& s : services) EXPECT_EQ(DubLanguageCardModel::bestCloudVoice(s.keys), s.best);
}

TEST_F(DubLanguageCardModelTest, ATileWritesItsSetupAgainEvenWhenChosen)
{
    // Through services without any key: ElevenLabs, and the translator back on automatic.
    m_video.setGameTranslator(TranslatorChoice::Offline);
    m_card.apply(u"cloud"_s);
    EXPECT_EQ(m_voice.settings.provider(), VoiceProvider::ElevenLabs);
    EXPECT_EQ(m_video.gameTranslator(), TranslatorChoice::Auto);
    EXPECT_EQ(m_card.presetText(), u"cloud"_s);
    EXPECT_TRUE(m_card.keyHintShown());
    // Automatic is stored as an explicit value and not by removing the entry.
    EXPECT_EQ(m_voice.defaults.stringValue(u"gameTranslator"_s), u"auto"_s);

    // Chosen again with keys for Azure and Cartesia only: Cartesia; then ElevenLabs once its key is there.
    m_voice.settings.setProvider(VoiceProvider::Azure);
    m_voice.settings.saveKey(u"az"_s, VoiceProvider::Azure);
    m_voice.settings.saveKey(u"ca"_s, VoiceProvider::Cartesia);
    m_card.apply(u"cloud"_s);
    EXPECT_EQ(m_voice.settings.provider(), VoiceProvider::Cartesia);
    m_voice.settings.saveKey(u"el"_s, VoiceProvider::ElevenLabs);
    m_card.apply(u"cloud"_s);
    EXPECT_EQ(m_voice.settings.provider(), VoiceProvider::ElevenLabs);

    // On this computer: the local engine, the translator automatic.
    m_video.setGameTranslator(TranslatorChoice::Gemini);
    m_card.apply(u"local"_s);
    EXPECT_EQ(m_voice.settings.provider(), VoiceProvider::Local);
    EXPECT_EQ(m_video.gameTranslator(), TranslatorChoice::Auto);
    EXPECT_EQ(m_card.presetText(), u"local"_s);
    EXPECT_FALSE(m_card.keyHintShown());

    // Anything else writes nothing.
    QSignalSpy changed(&m_card, &DubLanguageCardModel::changed);
    m_card.apply(u"custom"_s);
    m_card.apply(u"bogus"_s);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(DubLanguageCardModelTest, TheSummaryNamesTheTranslatorInEffectAndTheVoices)
{
    m_voice.settings.setProvider(VoiceProvider::Local);
    m_video.setGameTranslator(TranslatorChoice::Offline);
    EXPECT_EQ(m_card.summary(), u"Перевод: на этом компьютере · Голоса: на этом компьютере"_s);

    // The stored choice sets the preset; the resolved one is named.
    m_voice.settings.saveKey(u"gm"_s, VoiceProvider::Gemini);
    // Automatic resolves to Gemini because its key was just saved, and the summary names that
    // service. The preset goes by the stored automatic, so it stays local; judged by the resolved
    // translator, a local voice with Gemini would be custom.
    m_video.setGameTranslator(TranslatorChoice::Auto);
    EXPECT_EQ(m_card.presetText(), u"local"_s);
    EXPECT_EQ(m_card.summary(), u"Перевод: Gemini · Голоса: на этом компьютере"_s);

    m_voice.settings.setProvider(VoiceProvider::Cartesia);
    m_video.setGameTranslator(TranslatorChoice::Offline);
    // A cloud voice with an offline translator is the custom setup, which adds the last part of
    // the summary.
    EXPECT_EQ(m_card.summary(), u"Перевод: на этом компьютере · Голоса: Cartesia · свои настройки"_s);
    EXPECT_FALSE(m_card.keyHintShown());  // a Gemini key is there

    // Nothing in the settings changes here: the summary is composed on each call in the current
    // interface language.
    L10n::setUkrainian(true);
    EXPECT_EQ(m_card.summary(), u"Переклад: на цьому комп'ютері · Голоси: Cartesia · свої налаштування"_s);

    // The label depends on the dubbing language, with one wording for Ukrainian and another for
    // Spanish.
    m_voice.settings.setDubLanguage(DubLanguage::Ukrainian);
    EXPECT_EQ(m_card.translatorLabel(), u"Перевод"_s);
    m_voice.settings.setDubLanguage(DubLanguage::Spanish);
    EXPECT_EQ(m_card.translatorLabel(), u"ИИ"_s);
}

TEST_F(DubLanguageCardModelTest, TheSwitchShowsFourChipsAndWritesTheChosenLanguage)
{
    // The compact form shortens the titles alone; the values and their order are the same in both
    // forms. The Ukrainian chip is titled UA but its value is the language code uk, so a title
    // can't be passed to setLanguage.
    const struct {
        bool compact;
        QStringList titles;
    } forms[] = {
        {false, {u"RU · Русский"_s, u"UA · Українська"_s, u"ES · Español"_s, u"PT · Português"_s}},
        {true, {u"RU"_s, u"UA"_s, u"ES"_s, u"PT"_s}},
    };
    for (const auto& f : forms) {
        QStringList titles, values;
        for (const QVariant& chip : DubLanguageSwitchModel::chips(f.compact)) {
            titles << chip.toMap().value(u"title"_s).toString();
            values << chip.toMap().value(u"value"_s).toString();
        }
        EXPECT_EQ(titles, f.titles);
        EXPECT_EQ(values, (QStringList{u"ru"_s, u"uk"_s, u"es"_s, u"pt"_s}));
    }

    // The settings must not start on Portuguese, or the first call would be a repeat and the count
    // below would be 0.
    DubLanguageSwitchModel dub(m_voice.settings);
    QSignalSpy changed(&dub, &DubLanguageSwitchModel::languageChanged);
    dub.setLanguage(u"pt"_s);
    EXPECT_EQ(m_voice.settings.dubLanguage(), DubLanguage::Portuguese);
    EXPECT_EQ(dub.language(), u"pt"_s);
    EXPECT_EQ(dub.languageName(), u"Português"_s);
    dub.setLanguage(u"pt"_s);  // chosen already: nothing further
    dub.setLanguage(u"de"_s);  // no such dubbing language
    // Three calls, one signal: the repeat and the unknown code are both ignored, and the unknown
    // one leaves Portuguese in place instead of falling back to a default.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_voice.settings.dubLanguage(), DubLanguage::Portuguese);
    dub.setLanguage(u"uk"_s);
    EXPECT_EQ(dub.languageName(), u"Українська"_s);
}

}  // namespace
}  // namespace tolveramin
