/*
 * Copies the plain settings into a value, so that later changes do not reach a line already being
 * turned into a job, and leaves the voice and key as lookups.
 */
#include "speech/speech_settings.h"

#include "core/user_defaults.h"
#include "speech/voice_settings.h"

namespace tolveramin {

SpeechSettings SpeechSettings::from(const VoiceSettings& settings, const UserDefaults& defaults)
{
    SpeechSettings s;
    s.provider = settings.provider();
    s.dubLanguage = settings.dubLanguage();
    s.rate = settings.rate();
    s.elevenModel = settings.elevenModel();
    s.localQuality = settings.localQuality();
    s.azureRegion = settings.azureRegion();
    s.speedUp = settings.speedUp();
    s.phoneEffect = settings.phoneEffect();
    s.roomEffect = settings.roomEffect();
    s.levelVoices = settings.levelVoices();
    s.sceneVolume = settings.sceneVolume();
    s.clarityVoices = settings.clarityVoices();
    s.spreadVoices = settings.spreadVoices();
    s.evenVoices = settings.evenVoices();
    s.styleVoices = defaults.boolValue(QStringLiteral("styleVoices"));
    s.ruEngine = defaults.stringValue(QStringLiteral("ruEngine")).value_or(QStringLiteral("qwen"));
    // The lookups hold a pointer and read the settings object when called, not now: it must
    // outlive this value and its copies.
    const VoiceSettings* source = &settings;
    s.voiceID = [source](Gender gender, VoiceProvider provider) { return source->voiceID(gender, provider); };
    s.apiKey = [source](VoiceProvider provider) { return source->apiKey(provider); };
    return s;
}

}  // namespace tolveramin
