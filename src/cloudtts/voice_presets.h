#pragma once

#include "cloudtts/voice_preset.h"
#include "core/result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tolveramin {

class DesktopServices;
class UserDefaults;
class VoiceSettings;
struct GameCharacter;

// The ElevenLabs voice presets of the program: the one it ships, applied once to a fresh
// ElevenLabs account (adding voices from the shared voice library where the account lacks
// them), the export of the user's own choice into the data folder, and the preset voice of a
// named hero during voicing.
//
// User defaults: "presetApplied.elevenLabs" (the shipped preset has been applied; it is never
// applied again) and "presetHeroes.elevenLabs" (hero name → voice id of this account).
//
// Main thread; the application and the additions run as tasks there, one request at a time.
class VoicePresets : public QObject {
    Q_OBJECT
public:
    struct Options {
        VoiceSettings* settings = nullptr;
        UserDefaults* defaults = nullptr;
        DesktopServices* desktop = nullptr;  // none: the exported file is not shown
        std::optional<VoicePreset> bundled;  // the shipped preset; none: nothing to apply
        QString exportPath;                  // empty: exportPathDefault()
        std::function<void(const QString&)> log;  // none: the diagnostic log
    };

    struct Export {
        QString path;
        QStringList skipped;  // names of the voices that cannot be shared, unique and sorted
        int count = 0;        // voices written
    };

    explicit VoicePresets(Options options, QObject* parent = nullptr);

    // The preset compiled into the program (":/tolveramin/cloudtts/voice-preset.json"), or the
    // file at `path`; none when it is missing or unreadable.
    [[nodiscard]] static std::optional<VoicePreset> readBundled(const QString& path = {});
    // "voice-preset.json" in the data folder.
    [[nodiscard]] static QString exportPathDefault();

    // Writes the chosen ElevenLabs default voices and the characters' ElevenLabs voices that
    // can be shared into the export file (replacing an earlier one) and reveals it in the file
    // manager. A voice of the user's own is left out and named in `skipped`. Fails only when
    // the file cannot be written.
    Result<Export> exportPreset(const QList<GameCharacter>& characters);

    // Applies the shipped preset once, after the ElevenLabs voice list was loaded: nothing
    // without a shipped preset, once applied, or without an ElevenLabs key; nothing is stored
    // while another provider is chosen (it is tried again at the next load).
    QCoro::Task<void> applyBundledPreset();

    // The voice id stored for the hero (name matched without regard to case), only while that
    // voice is in the loaded voice list.
    [[nodiscard]] std::optional<QString> presetHeroVoice(const QString& name) const;

    // Adds one shared-library voice to the user's ElevenLabs account and gives its new id.
    static QCoro::Task<Result<QString>> addFromLibrary(PresetVoice voice, QString key);

private:
    struct Resolution {
        bool added = false;
    };
    QCoro::Task<std::optional<QString>> resolve(std::optional<PresetVoice> voice, QString key, Resolution* state);
    void write(const QString& message) const;

    Options m_options;
};

}  // namespace tolveramin
