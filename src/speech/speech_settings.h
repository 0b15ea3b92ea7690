#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "speech/voice_provider.h"

#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

class UserDefaults;
class VoiceSettings;

// The settings that turn a line into a job, read at the moment the line is queued. A value,
// so the queue's rules can be tested without the settings object.
struct SpeechSettings {
    VoiceProvider provider = VoiceProvider::Local;
    DubLanguage dubLanguage = DubLanguage::Russian;
    float rate = 0.48f;
    QString elevenModel = QStringLiteral("eleven_flash_v2_5");
    QString localQuality = QStringLiteral("4bit");
    QString azureRegion = QStringLiteral("westeurope");
    double speedUp = 0.0;
    bool phoneEffect = false;
    bool roomEffect = false;
    bool levelVoices = false;
    bool sceneVolume = false;
    bool clarityVoices = false;
    bool spreadVoices = false;
    bool evenVoices = false;
    // Read straight from user defaults: "styleVoices" (absent or not a Bool counts as on) and
    // "ruEngine" ("qwen" when absent).
    std::optional<bool> styleVoices;
    QString ruEngine = QStringLiteral("qwen");
    // The voice chosen for a gender slot of a provider, and the provider's key.
    std::function<std::optional<QString>(Gender, VoiceProvider)> voiceID;
    std::function<std::optional<QString>(VoiceProvider)> apiKey;

    // The snapshot of the program's settings object (main thread).
    [[nodiscard]] static SpeechSettings from(const VoiceSettings& settings, const UserDefaults& defaults);
};

}  // namespace tolveramin
