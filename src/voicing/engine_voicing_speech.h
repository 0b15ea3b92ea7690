#pragma once

#include "voicing/voicing_speech.h"

namespace tolveramin {

class SpeechEngine;
class UserDefaults;
class VoiceSettings;

// The program's speaking engine as line voicing uses it: each line goes with the settings as
// they are at that moment. Main thread.
class EngineVoicingSpeech final : public VoicingSpeech {
public:
    EngineVoicingSpeech(SpeechEngine& engine, const VoiceSettings& settings, const UserDefaults& defaults)
        : m_engine(engine), m_settings(settings), m_defaults(defaults)
    {
    }

    void enqueue(const SpeechLine& line) override;
    void stop() override;
    [[nodiscard]] double backlogSeconds() const override;
    [[nodiscard]] double localCharsPerSecond() const override;

private:
    SpeechEngine& m_engine;
    const VoiceSettings& m_settings;
    const UserDefaults& m_defaults;
};

}  // namespace tolveramin
