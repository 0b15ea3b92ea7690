#include "voicing/voice_choice.h"

#include "features/l10n.h"
#include "reader/subtitle_filters.h"
#include "speakers/character_library.h"
#include "speakers/hero_preset.h"
#include "speech/speech_job.h"
#include "speech/voice_settings.h"
#include "textfix/game_dictionary.h"
#include "voicing/hero_voice_engine.h"
#include "voicing/voicing_hub.h"
#include "voicing/voicing_speech.h"

namespace tolveramin {

namespace {
const QString kLocalRu = QStringLiteral("local.ru");
const QString kLocalUk = QStringLiteral("local.uk");
}

Gender VoiceChoice::effectiveGender(const GameCharacter& c) const
{
    const Gender fallback = m_services.settings->defaultGender();
    if (c.confirmedGender) return *c.confirmedGender == Gender::Unknown ? fallback : *c.confirmedGender;
    if (c.femaleVotes == c.maleVotes) return fallback;
    return c.maleVotes > c.femaleVotes ? Gender::Male : Gender::Female;
}

std::optional<QString> VoiceChoice::manner(const GameCharacter& c)
{
    if (c.manner) return c.manner;
    if (const auto preset = heroPreset(c.name)) return tolveramin::manner(*preset);
    return std::nullopt;
}

VoiceChoice::Voice VoiceChoice::voiceForSpeaker(const QString& name, Gender gender)
{
    CharacterLibrary& library = *m_services.library;
    VoiceSettings& settings = *m_services.settings;
    const std::optional<GameCharacter> character = library.character(name);
    if (!character) return {};
    Voice result;
    result.temperament = character->temperament.value_or(Temperament::Neutral);
    if (!settings.uniqueVoices()) return result;

    const QString slot = settings.voiceSlot();
    if (!character->voice(slot)) {
        if (settings.provider() == VoiceProvider::ElevenLabs && m_services.presetHeroVoice) {
            if (const auto preset = m_services.presetHeroVoice(name))
                library.setVoice(*preset, slot, character->id, false);
        } else if (settings.provider() == VoiceProvider::Gemini) {
            if (const auto preset = heroPreset(character->name))
                library.setVoice(geminiVoice(*preset), slot, character->id, false);
        }
    }
    result.id = library.personalVoice(character->id, slot, gender, settings.voices(), settings.voiceID(gender));

    if (settings.provider() == VoiceProvider::Local && m_services.heroEngine) {
        const bool otherIsRussian = settings.dubLanguage() == DubLanguage::Ukrainian;
        const auto others = m_services.heroEngine->voices(otherIsRussian ? DubLanguage::Russian : DubLanguage::Ukrainian);
        if (others && !others->isEmpty())
            (void)library.personalVoice(character->id, otherIsRussian ? kLocalRu : kLocalUk, gender, *others,
                                        std::nullopt);
    }
    return result;
}

VoiceChoice::Delivery VoiceChoice::delivery(const std::optional<QString>& speaker) const
{
    if (!speaker) return {};
    const std::optional<GameCharacter> c = m_services.library->character(*speaker);
    if (!c) return {};
    return {c->volume.value_or(1.0), c->speed.value_or(1.0)};
}

void VoiceChoice::assignVoices(const GameCharacter& character)
{
    if (!m_services.settings->uniqueVoices() || m_services.settings->voices().isEmpty()) return;
    (void)voiceForSpeaker(character.name, effectiveGender(character));
}

void VoiceChoice::speak(const SpeechLine& line)
{
    if (!m_services.speech) return;
    m_services.speech->stop();
    m_services.speech->enqueue(line);
}

void VoiceChoice::speakTest(Gender gender)
{
    SpeechLine line;
    line.text = testPhrase(m_services.settings->dubLanguage(), gender);
    line.gender = gender;
    speak(line);
}

void VoiceChoice::speakTest(const GameCharacter& character)
{
    if (m_services.speech) m_services.speech->stop();
    SpeechLine line;
    line.gender = effectiveGender(character);
    line.text = SubtitleFilters::nameSample(character.name, m_services.settings->dubLanguage());
    const Voice voice = voiceForSpeaker(character.name, line.gender);
    line.voiceID = voice.id;
    line.temperament = voice.temperament;
    const std::optional<GameCharacter> stored = m_services.library->character(character.name);
    line.volume = stored ? stored->volume.value_or(1.0) : 1.0;
    line.speed = stored ? stored->speed.value_or(1.0) : 1.0;
    line.manner = manner(character);
    if (m_services.speech) m_services.speech->enqueue(line);
}

void VoiceChoice::speakTest(const GameCharacter& character, DubLanguage language)
{
    if (m_services.settings->provider() != VoiceProvider::Local) {
        speakTest(character);
        return;
    }
    assignVoices(character);
    const std::optional<GameCharacter> stored = m_services.library->character(character.name);
    if (!stored) return;
    SpeechLine line;
    line.gender = effectiveGender(*stored);
    line.text = SubtitleFilters::nameSample(stored->name, language);
    line.voiceID = stored->voice(language == DubLanguage::Ukrainian ? kLocalUk : kLocalRu);
    line.temperament = stored->temperament.value_or(Temperament::Neutral);
    line.language = language;
    line.volume = stored->volume.value_or(1.0);
    line.speed = stored->speed.value_or(1.0);
    speak(line);
}

void VoiceChoice::speakCustomVoice(const RemoteVoice& voice)
{
    SpeechLine line;
    line.text = kCustomVoiceSample;
    line.gender = voice.gender;
    line.voiceID = voice.id;
    line.language = DubLanguage::Russian;
    line.provider = VoiceProvider::Local;
    speak(line);
}

void VoiceChoice::speakFilterSample(VoiceFX::Line effect)
{
    SpeechLine line;
    line.text = filterSample(m_services.settings->dubLanguage(), effect);
    line.gender = m_services.settings->defaultGender();
    line.line = effect;
    speak(line);
}

void VoiceChoice::speakSample(const QString& text)
{
    SpeechLine line;
    line.text = text;
    line.gender = m_services.settings->defaultGender();
    speak(line);
}

void VoiceChoice::replay(const QString& text, Gender gender, const std::optional<QString>& speaker)
{
    if (m_services.speech) m_services.speech->stop();
    SpeechLine line;
    line.text = text;
    line.gender = gender;
    if (speaker) {
        const Voice voice = voiceForSpeaker(*speaker, gender);
        line.voiceID = voice.id;
        line.temperament = voice.temperament;
    }
    const Delivery d = delivery(speaker);
    line.volume = d.volume;
    line.speed = d.speed;
    if (speaker)
        if (const auto c = m_services.library->character(*speaker)) line.manner = manner(*c);
    if (m_services.speech) m_services.speech->enqueue(line);
}

void VoiceChoice::applyFix(const SubtitleLine& old, const QString& text)
{
    if (m_services.dictionary)
        m_services.dictionary->set(old.source, languageCode(m_services.settings->dubLanguage()), text);
    if (text.isEmpty()) return;
    SubtitleLine fixed;
    fixed.id = QUuid::createUuid();
    fixed.speaker = old.speaker;
    fixed.gender = old.gender;
    fixed.source = old.source;
    fixed.date = old.date;
    fixed.byVoice = old.byVoice;
    fixed.translated = text;
    fixed.engine = L10n::tr(QStringLiteral("Словарь игры"));
    (void)m_services.hub->replaceHistoryLine(old.id, fixed);
    replay(text, old.gender, old.speaker);
}

QString VoiceChoice::testPhrase(DubLanguage language, Gender gender)
{
    const bool female = gender == Gender::Female;
    switch (language) {
    case DubLanguage::Russian:
        return female ? QStringLiteral("Привет! Так будут звучать женские персонажи.")
                      : QStringLiteral("Здорово! Так будут звучать мужские персонажи.");
    case DubLanguage::Ukrainian:
        return female ? QStringLiteral("Привіт! Так звучатимуть жіночі персонажі.")
                      : QStringLiteral("Здоров! Так звучатимуть чоловічі персонажі.");
    case DubLanguage::Spanish:
        return female ? QStringLiteral("¡Hola! Así sonarán los personajes femeninos.")
                      : QStringLiteral("¡Qué tal! Así sonarán los personajes masculinos.");
    case DubLanguage::Portuguese:
        return female ? QStringLiteral("Oi! É assim que as personagens femininas vão soar.")
                      : QStringLiteral("E aí! É assim que os personagens masculinos vão soar.");
    }
    return {};
}

QString VoiceChoice::filterSample(DubLanguage language, VoiceFX::Line line)
{
    static const QString samples[4][3] = {
        {QStringLiteral("Слушай, тут что-то не так. Держись рядом."),
         QStringLiteral("Алло! Ты меня слышишь? Я уже подъезжаю."),
         QStringLiteral("Всем постам: подозреваемый движется на север.")},
        {QStringLiteral("Слухай, тут щось не так. Тримайся поруч."),
         QStringLiteral("Алло! Чуєш мене? Я вже під'їжджаю."),
         QStringLiteral("Усім постам: підозрюваний рухається на північ.")},
        {QStringLiteral("Oye, aquí algo va mal. Quédate cerca."), QStringLiteral("¿Diga? ¿Me oyes? Ya casi llego."),
         QStringLiteral("A todas las unidades: el sospechoso se dirige al norte.")},
        {QStringLiteral("Escuta, tem algo errado aqui. Fica perto de mim."),
         QStringLiteral("Alô! Tá me ouvindo? Já tô chegando."),
         QStringLiteral("Todas as unidades: o suspeito segue para o norte.")},
    };
    return samples[int(language)][int(line)];
}

}  // namespace tolveramin
