#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/subtitle_line.h"
#include "localtts/voice_fx.h"
#include "speech/remote_voice.h"
#include "speech/speech_job.h"
#include "voicing/voicing_services.h"

#include <QString>

#include <optional>
#include <utility>

namespace tolveramin {

struct GameCharacter;

// The voice of a named speaker: one voice per voice slot, kept in the character library (preset
// heroes get their preset voices first), with its temperament, volume and speed. Around it the
// lines the panels let the user hear: test phrases per gender and per character, samples of a
// new custom voice and of the line effects, a given text, a replayed transcript line and a
// line replayed with the user's per-game fix. Each of those stops what is being said and
// queues exactly one line. Main thread.
class VoiceChoice {
public:
    struct Voice {
        std::optional<QString> id;
        Temperament temperament = Temperament::Neutral;
        friend bool operator==(const Voice&, const Voice&) = default;
    };
    struct Delivery {
        double volume = 1;
        double speed = 1;
        friend bool operator==(const Delivery&, const Delivery&) = default;
    };

    explicit VoiceChoice(const VoicingServices& services) : m_services(services) {}

    Voice voiceForSpeaker(const QString& name, Gender gender);
    [[nodiscard]] Delivery delivery(const std::optional<QString>& speaker) const;
    void assignVoices(const GameCharacter& character);

    void speakTest(Gender gender);
    void speakTest(const GameCharacter& character);
    void speakTest(const GameCharacter& character, DubLanguage language);
    void speakCustomVoice(const RemoteVoice& voice);
    void speakFilterSample(VoiceFX::Line line);
    void speakSample(const QString& text);
    void replay(const QString& text, Gender gender, const std::optional<QString>& speaker);
    void applyFix(const SubtitleLine& line, const QString& text);

    // The gender a character is voiced with: confirmed, else the default, else the votes.
    [[nodiscard]] Gender effectiveGender(const GameCharacter& character) const;
    // Its own manner, else the preset hero's description; none for a speaker the library lacks.
    [[nodiscard]] static std::optional<QString> manner(const GameCharacter& character);

    [[nodiscard]] static QString testPhrase(DubLanguage language, Gender gender);
    [[nodiscard]] static QString filterSample(DubLanguage language, VoiceFX::Line line);
    static inline const QString kCustomVoiceSample =
        QStringLiteral("Привет. Это мой новый голос — так я буду звучать в игре.");

private:
    void speak(const SpeechLine& line);

    const VoicingServices& m_services;
};

}  // namespace tolveramin
