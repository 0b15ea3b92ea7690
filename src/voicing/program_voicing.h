#pragma once

#include "core/gender.h"
#include "reader/line_voicing.h"
#include "translation/translator_choice.h"
#include "voicing/video_phrase_voicing.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class CharacterLibrary;
class GameDictionary;
class GameEnglish;
class LineTranslator;
class UkrainianTranslator;
class LineJournal;
class LineVoicer;
class LocalHeroVoiceEngine;
class LocalVoiceEngine;
class Pronunciation;
class ProgramLineTexts;
class ReaderVoicingHub;
class ReadingSettings;
class SpeechEngine;
class SpellChecker;
class SubtitleReader;
class UserDefaults;
class VoicePitchMonitor;
class VoiceSettings;
class EngineVoicingSpeech;

// Line voicing as the program builds it: made before the reader (reading is handed this as its
// line voicing) and attached to the reader once that exists; until then every call does
// nothing. Owns the program's adapters of the hub, the speaking engine, the text services, the
// game dictionary and the local engine. Main thread.
class ProgramVoicing final : public QObject, public LineVoicing {
    Q_OBJECT

public:
    struct Parts {
        VoiceSettings* settings = nullptr;       // required
        CharacterLibrary* library = nullptr;     // required
        UserDefaults* defaults = nullptr;        // required
        SpeechEngine* speech = nullptr;          // none: nothing is spoken
        Pronunciation* pronunciation = nullptr;  // none: no per-game fixes
        std::shared_ptr<SpellChecker> spelling;  // none: no offline repair
        LocalVoiceEngine* localEngine = nullptr; // none: no local hero voices
        const VoicePitchMonitor* pitch = nullptr;
        const ReadingSettings* reading = nullptr;  // the mode and the game subtitle language
        // The translators (none: lines that need one are not voiced, and the status says so).
        GameEnglish* english = nullptr;
        LineTranslator* translator = nullptr;
        UkrainianTranslator* ukrainian = nullptr;
        std::function<TranslatorChoice()> gameTranslator;
        std::function<bool()> webAllowed;  // the free web service may be asked
        std::function<bool()> localReady;  // the local voice server is ready
        LineJournal* journal = nullptr;          // none: nothing is journalled
        std::function<std::optional<quint32>(const QString&, Gender)> tint;
        // The ElevenLabs voice of a hero named in the applied voice preset.
        std::function<std::optional<QString>(const QString&)> presetHeroVoice;
        // Video mode's phrases (none: they are dropped): its settings and speakers, its
        // translator and language detector, the watch's lasting pause and the origin of the
        // phrase times.
        VideoPhraseVoicing::Parts video;
    };

    explicit ProgramVoicing(Parts parts, QObject* parent = nullptr);
    ~ProgramVoicing() override;

    void attach(SubtitleReader& reader);
    [[nodiscard]] LineVoicer* voicer() const { return m_voicer.get(); }
    // Video mode's phrase voicing; none before `attach` or without video settings.
    [[nodiscard]] VideoPhraseVoicing* videoVoicing() const { return m_video.get(); }
    // The user's fixes of voiced lines, which the file dub and the dictionary panel use as well;
    // none without pronunciation.
    [[nodiscard]] GameDictionary* dictionary() const { return m_dictionary.get(); }

    void speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt, bool stacked) override;
    void videoPhrase(const VideoPhrase& phrase) override;
    void forgetSpokenLine() override;
    void startReading() override;
    void stop() override;
    void runPendingDesigns() override;
    void replay(const QString& text, Gender gender, const std::optional<QString>& speaker) override;
    void applyFix(const SubtitleLine& line, const QString& text) override;

private:
    Parts m_parts;
    std::unique_ptr<ReaderVoicingHub> m_hub;
    std::unique_ptr<EngineVoicingSpeech> m_speech;
    std::unique_ptr<ProgramLineTexts> m_texts;
    std::unique_ptr<GameDictionary> m_dictionary;
    std::unique_ptr<LocalHeroVoiceEngine> m_heroEngine;
    std::unique_ptr<VideoPhraseVoicing> m_video;
    std::unique_ptr<LineVoicer> m_voicer;
};

}  // namespace tolveramin
