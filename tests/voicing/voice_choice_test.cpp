// Voices of named speakers (presets, personal voices, the other local language) and the lines
// the panels let the user hear, each after a stop of what is being said.
#include "voicing/voice_choice.h"

#include "speakers/hero_preset.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"
#include "voicing_fixture.h"

namespace tolveramin {
namespace {

using test::voice;

// The settings start on the local provider with two male voices and one female. The engine's own
// lists hold one male and one female voice for Ukrainian and a single male for Russian, so a
// lookup there has one possible male answer that a test can name.
class VoiceChoiceTest : public test::VoicingFixture {
protected:
    void SetUp() override
    {
        VoicingFixture::SetUp();
        m_settings->setProvider(VoiceProvider::Local);
        m_settings->setVoices({voice("m1", Gender::Male, "Борис"), voice("m2", Gender::Male), voice("f1", Gender::Female)});
        m_engine.lists.insert(DubLanguage::Ukrainian, {voice("uk_m", Gender::Male), voice("uk_f", Gender::Female)});
        m_engine.lists.insert(DubLanguage::Russian, {voice("ru_m", Gender::Male)});
        m_choice = std::make_unique<VoiceChoice>(wire());
    }
    // The speaker is registered with gender Unknown, so a gender seen in a result did not come
    // from here. The returned value is a copy: after a change to the library, tests read the
    // character again by id.
    GameCharacter hero(const QString& name) { return m_library->registerSpeaker(name, Gender::Unknown); }
    std::unique_ptr<VoiceChoice> m_choice;
};

TEST_F(VoiceChoiceTest, WithUniqueVoicesOffOnlyTheTemperamentComes)
{
    const GameCharacter boris = hero(QStringLiteral("Борис"));
    m_library->setTemperament(Temperament::Rough, boris.id);
    // Switching unique voices off leaves the voice id empty, yet the temperament stored under the
    // character's id is still found by name.
    m_settings->setUniqueVoices(false);
    EXPECT_EQ(m_choice->voiceForSpeaker(QStringLiteral("Борис"), Gender::Male),
              (VoiceChoice::Voice{std::nullopt, Temperament::Rough}));
    EXPECT_EQ(m_choice->voiceForSpeaker(QStringLiteral("Никто"), Gender::Male), VoiceChoice::Voice{});
}

TEST_F(VoiceChoiceTest, LocalVoicesAreChosenForThisSlotAndFixedForTheOtherLanguage)
{
    m_settings->setDubLanguage(DubLanguage::Spanish);
    const GameCharacter boris = hero(QStringLiteral("Борис"));
    // One lookup fills two slots: the returned voice goes to the current slot, and a voice from
    // the other local language's list goes to that language's slot.
    const VoiceChoice::Voice v = m_choice->voiceForSpeaker(QStringLiteral("Борис"), Gender::Male);
    ASSERT_TRUE(v.id.has_value());
    const GameCharacter stored = *m_library->character(boris.id);
    EXPECT_EQ(stored.voice(m_settings->voiceSlot()), v.id);
    // uk_m is the one male voice in the Ukrainian list; uk_f here would mean that the gender
    // passed in was not used.
    EXPECT_EQ(stored.voice(QStringLiteral("local.uk")), QStringLiteral("uk_m"));
    // The same voice on the next line.
    EXPECT_EQ(m_choice->voiceForSpeaker(QStringLiteral("Борис"), Gender::Male).id, v.id);
    // Ukrainian dubbing fixes the Russian one instead.
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    (void)m_choice->voiceForSpeaker(QStringLiteral("Борис"), Gender::Male);
    EXPECT_EQ(m_library->character(boris.id)->voice(QStringLiteral("local.ru")), QStringLiteral("ru_m"));
}

TEST_F(VoiceChoiceTest, GeminiPresetHeroesGetTheirPresetVoicesUnlessTheyHaveOne)
{
    m_settings->setProvider(VoiceProvider::Gemini);
    m_settings->setVoices({voice("Algenib", Gender::Male), voice("Kore", Gender::Female), voice("Puck", Gender::Male),
                           voice("Aoede", Gender::Female)});
    const GameCharacter jason = hero(QStringLiteral("Джейсон"));
    const GameCharacter lucia = hero(QStringLiteral("Люсия"));
    const GameCharacter boris = hero(QStringLiteral("Борис"));
    // Lucia gets a voice in the gemini slot before the first lookup, so expecting Aoede below
    // checks that a stored voice is kept.
    m_library->setVoice(QStringLiteral("Aoede"), QStringLiteral("gemini"), lucia.id, false);
    EXPECT_EQ(m_choice->voiceForSpeaker(QStringLiteral("Джейсон"), Gender::Male).id, QStringLiteral("Algenib"));
    EXPECT_EQ(m_choice->voiceForSpeaker(QStringLiteral("Люсия"), Gender::Female).id, QStringLiteral("Aoede"));
    const auto other = m_choice->voiceForSpeaker(QStringLiteral("Борис"), Gender::Male).id;
    EXPECT_TRUE(other == QStringLiteral("Puck") || other == QStringLiteral("Algenib"));
    (void)jason;
    (void)boris;
}

TEST_F(VoiceChoiceTest, DeliveryTakesTheCharactersFactors)
{
    const GameCharacter boris = hero(QStringLiteral("Борис"));
    m_library->setDelivery(0.5, std::nullopt, boris.id);
    // A factor that was not set counts as 1: 0.5 and nothing become {0.5, 1}. An unregistered name
    // and a missing name both give the default Delivery.
    EXPECT_EQ(m_choice->delivery(QStringLiteral("Борис")), (VoiceChoice::Delivery{0.5, 1}));
    EXPECT_EQ(m_choice->delivery(QStringLiteral("Никто")), VoiceChoice::Delivery{});
    EXPECT_EQ(m_choice->delivery(std::nullopt), VoiceChoice::Delivery{});
}

// gender is both the argument of speakTest and the value expected on the queued line.
struct PhraseCase {
    DubLanguage language;
    Gender gender;
    const char* phrase;
};

// Derives from the plain fixture, so these cases run without the voices and engine lists that
// VoiceChoiceTest sets up.
class VoiceChoicePhrases : public test::VoicingFixture, public ::testing::WithParamInterface<PhraseCase> {};

TEST_P(VoiceChoicePhrases, SpeakTestQueuesThePhraseAfterAStop)
{
    m_settings->setDubLanguage(GetParam().language);
    VoiceChoice choice(wire());
    choice.speakTest(GetParam().gender);
    // Comparing the full event list checks order as well as content: one stop, then one enqueue,
    // and nothing else.
    EXPECT_EQ(m_speech.events, (QStringList{QStringLiteral("stop"), QStringLiteral("enqueue ") + QString::fromUtf8(GetParam().phrase)}));
    ASSERT_EQ(m_speech.lines.size(), 1);
    const SpeechLine& line = m_speech.lines.at(0);
    // The gender goes through unchanged, so the Unknown case must stay Unknown on the line even
    // though its phrase is the masculine one.
    EXPECT_EQ(line.gender, GetParam().gender);
    EXPECT_EQ(line.priority, kOrdinaryPriority);
    EXPECT_FALSE(line.voiceID.has_value());
    EXPECT_FALSE(line.language.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceChoicePhrases,
    ::testing::Values(PhraseCase{DubLanguage::Russian, Gender::Female, "Привет! Так будут звучать женские персонажи."},
                      PhraseCase{DubLanguage::Russian, Gender::Unknown, "Здорово! Так будут звучать мужские персонажи."},
                      PhraseCase{DubLanguage::Ukrainian, Gender::Male, "Здоров! Так звучатимуть чоловічі персонажі."},
                      PhraseCase{DubLanguage::Spanish, Gender::Female, "¡Hola! Así sonarán los personajes femeninos."},
                      PhraseCase{DubLanguage::Portuguese, Gender::Male, "E aí! É assim que os personagens masculinos vão soar."}));

TEST_F(VoiceChoiceTest, ACharactersSampleHasItsVoiceMannerAndDelivery)
{
    GameCharacter jason = hero(QStringLiteral("Джейсон"));
    m_library->setDelivery(std::nullopt, 1.3, jason.id);
    // The character is read again because jason was copied before setDelivery and lacks the new
    // factor.
    m_choice->speakTest(*m_library->character(jason.id));
    ASSERT_EQ(m_speech.lines.size(), 1);
    const SpeechLine& line = m_speech.lines.at(0);
    EXPECT_EQ(line.text, QStringLiteral("Меня зовут Джейсон. Так я буду звучать в игре."));
    EXPECT_EQ(line.gender, Gender::Male);
    EXPECT_TRUE(line.voiceID.has_value());
    EXPECT_EQ(line.speed, 1.3);
    EXPECT_EQ(line.manner, manner(HeroPreset::Jason));
    EXPECT_EQ(m_speech.stops, 1);
}

TEST_F(VoiceChoiceTest, ASampleInAnotherLanguageUsesThatLocalSlotAndNeedsTheCharacter)
{
    const GameCharacter boris = hero(QStringLiteral("Борис"));
    // An explicit language shows in three places at once: the phrase, a voice from that language's
    // list, and the line's language field.
    m_choice->speakTest(*m_library->character(boris.id), DubLanguage::Ukrainian);
    ASSERT_EQ(m_speech.lines.size(), 1);
    EXPECT_EQ(m_speech.lines.at(0).text, QStringLiteral("Мене звати Борис. Так я звучатиму в грі."));
    EXPECT_EQ(m_speech.lines.at(0).voiceID, QStringLiteral("uk_m"));
    EXPECT_EQ(m_speech.lines.at(0).language, DubLanguage::Ukrainian);

    GameCharacter stranger;
    // The library has never seen this fresh id, so the sample is dropped and the line count below
    // stays at 1.
    stranger.id = QUuid::createUuid();
    stranger.name = QStringLiteral("Незнакомый");
    m_choice->speakTest(stranger, DubLanguage::Ukrainian);
    EXPECT_EQ(m_speech.lines.size(), 1);  // nothing more
}

TEST_F(VoiceChoiceTest, SamplesOfCustomVoicesAndEffects)
{
    // The custom voice is sampled before the dub language changes and is expected in Russian with
    // the local provider. The effect sample comes after the change and is expected in Ukrainian.
    m_choice->speakCustomVoice(voice("custom_ab12", Gender::Female));
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    m_choice->speakFilterSample(VoiceFX::Line::Radio);
    ASSERT_EQ(m_speech.lines.size(), 2);
    EXPECT_EQ(m_speech.lines.at(0).text, VoiceChoice::kCustomVoiceSample);
    EXPECT_EQ(m_speech.lines.at(0).provider, VoiceProvider::Local);
    EXPECT_EQ(m_speech.lines.at(0).language, DubLanguage::Russian);
    EXPECT_EQ(m_speech.lines.at(0).voiceID, QStringLiteral("custom_ab12"));
    EXPECT_EQ(m_speech.lines.at(1).text, QStringLiteral("Усім постам: підозрюваний рухається на північ."));
    EXPECT_EQ(m_speech.lines.at(1).line, VoiceFX::Line::Radio);
    EXPECT_EQ(m_speech.stops, 2);
}

TEST_F(VoiceChoiceTest, AFixIsStoredAndReplacesTheTranscriptLineWhichIsReplayed)
{
    Pronunciation pronunciation(*m_defaults, m_clock);
    GameDictionary dictionary(m_dir.filePath("dictionary"), pronunciation, m_clock);
    VoicingServices& s = wire();
    // services() leaves dictionary unset, so it is filled in here before VoiceChoice is built.
    // Calling wire() again would overwrite the shared bundle and lose this pointer.
    s.dictionary = &dictionary;
    VoiceChoice choice(s);

    SubtitleLine old;
    old.speaker = QStringLiteral("Борис");
    old.gender = Gender::Male;
    old.source = QStringLiteral("Превет всем");
    old.translated = QStringLiteral("Превет всем");
    m_hub.addToHistory(old);

    // An empty fix changes nothing: no line is spoken and the transcript entry keeps its id.
    choice.applyFix(old, QString());
    EXPECT_TRUE(m_speech.lines.isEmpty());
    EXPECT_EQ(m_hub.lines.at(0).id, old.id);

    choice.applyFix(old, QStringLiteral("Привет всем"));
    EXPECT_EQ(dictionary.fix(QStringLiteral("Превет всем"), QStringLiteral("ru")), QStringLiteral("Привет всем"));
    ASSERT_EQ(m_hub.lines.size(), 1);
    // A new id shows that the entry was exchanged for another one, not edited in place; the count
    // of 1 shows that the old one is gone.
    EXPECT_NE(m_hub.lines.at(0).id, old.id);
    EXPECT_EQ(m_hub.lines.at(0).translated, QStringLiteral("Привет всем"));
    EXPECT_EQ(m_hub.lines.at(0).engine, QStringLiteral("Словарь игры"));
    EXPECT_EQ(m_hub.lines.at(0).source, old.source);
    ASSERT_EQ(m_speech.lines.size(), 1);
    EXPECT_EQ(m_speech.lines.at(0).text, QStringLiteral("Привет всем"));
    EXPECT_EQ(m_speech.lines.at(0).gender, Gender::Male);
}

}  // namespace
}  // namespace tolveramin
