#pragma once

#include "core/clock.h"
#include "core/gender.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

class CharacterLibrary;
class GameDictionary;
class HeroVoiceEngine;
class LineJournal;
class LineTexts;
class VoicePitchMonitor;
class VoiceSettings;
class VoicingHub;
class VoicingSpeech;

using VoicingLog = std::function<void(const QString&)>;

// Everything line voicing works with. The hub, the settings and the library are required; each
// other service may be absent, and voicing then goes without it (nothing is spoken, nothing is
// journalled, lines pass unrepaired, no per-game fixes, no local hero voices, no pitch). All
// are used on the main thread and must outlive the voicing objects.
struct VoicingServices {
    VoicingHub* hub = nullptr;
    VoiceSettings* settings = nullptr;
    CharacterLibrary* library = nullptr;
    VoicingSpeech* speech = nullptr;
    LineJournal* journal = nullptr;
    LineTexts* texts = nullptr;
    GameDictionary* dictionary = nullptr;
    HeroVoiceEngine* heroEngine = nullptr;
    const VoicePitchMonitor* pitch = nullptr;
    const Clock* clock = nullptr;  // none: the machine's clock
    VoicingLog log;                // none: the diagnostic log
    // The video settings: the mode, the language of game subtitles ("uk", "ru", "en", anything
    // else automatic) and the game translator. None: game mode, "auto", automatic.
    std::function<bool()> videoMode;
    std::function<QString()> gameSubtitles;
    std::function<TranslatorChoice()> gameTranslator;
    // The display colour of a named speaker (the character palette). None: no colour.
    std::function<std::optional<quint32>(const QString& name, Gender gender)> tint;
    // The ElevenLabs voice stored for a preset hero name ("presetHeroes.elevenLabs"). None: none.
    std::function<std::optional<QString>(const QString& name)> presetHeroVoice;
    // Reloads the voice lists of the settings and waits for them. None: asks for a reload and
    // goes on at once.
    std::function<QCoro::Task<void>()> loadVoices;
    // Uniform in [0, 1). None: the system's generator.
    std::function<double()> random;

    [[nodiscard]] const Clock& clockRef() const { return clock ? *clock : Clock::system(); }
    void write(const QString& message) const;
    [[nodiscard]] bool isVideoMode() const { return videoMode && videoMode(); }
    [[nodiscard]] QString subtitlesLanguage() const
    {
        return gameSubtitles ? gameSubtitles() : QStringLiteral("auto");
    }
    [[nodiscard]] TranslatorChoice translatorChoice() const
    {
        return gameTranslator ? gameTranslator() : TranslatorChoice::Auto;
    }
    [[nodiscard]] double uniform() const;
};

}  // namespace tolveramin
