#pragma once

#include <QObject>

#include <memory>

namespace tolveramin {

class CharacterLibrary;
class LocalStreamPlayer;
class ProgramVoicing;
class SpeechStack;
class TranslationStack;
class VoiceInput;
class VoiceSettings;
class VoiceStudioModel;

// The characters tab's voice studio and its own-voice sheet, made over the shared local
// engine, the character library, the microphone (a libpulse record stream) and the speaking
// engine's player. The models are children of `parent`; the microphone is this link's.
class StudioLink {
public:
    struct Parts {
        VoiceSettings* settings = nullptr;
        CharacterLibrary* library = nullptr;
        ProgramVoicing* voicing = nullptr;
        SpeechStack* speech = nullptr;
        TranslationStack* translation = nullptr;
    };

    StudioLink(Parts parts, QObject* parent);
    ~StudioLink();

    [[nodiscard]] VoiceStudioModel* studio() const { return m_studio; }

private:
    std::unique_ptr<VoiceInput> m_input;
    VoiceStudioModel* m_studio = nullptr;
};

}  // namespace tolveramin
