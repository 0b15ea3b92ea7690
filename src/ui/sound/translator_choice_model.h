#pragma once

#include "speech/voice_provider.h"
#include "translation/translator_choice.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class TranslationReadiness;
class VideoSettings;
class VoiceSettings;

// The translator of the current mode (game lines in game mode, video phrases in video mode):
// the four chips that choose it, the note on what the translator really used does, resolved
// from the choice and the saved keys, and whether the offline translator is ready: for a
// translated video, whether it has the video's pair; for Russian game lines dubbed in
// Ukrainian, whether the local engine that carries it runs. Texts come out in the interface
// language. Main thread.
class TranslatorChoiceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // "auto", "offline", "gemini" or "openAI".
    Q_PROPERTY(QString choice READ choiceText WRITE setChoiceText NOTIFY changed)
    // {value, title, available, tooltip}, in the order of the choices.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString readiness READ readiness NOTIFY changed)

public:
    struct Note {
        QString first;
        QString second;  // empty: no second text
        bool operator==(const Note&) const = default;
    };

    // Which translator the model edits: the one of the current mode, or always the game's
    // (the dub language card) or the video's (the video panel).
    enum class Scope { CurrentMode, Game, Video };

    // `readiness` may be null: no readiness line.
    TranslatorChoiceModel(VoiceSettings& settings, VideoSettings& video, const TranslationReadiness* readiness,
                          QObject* parent = nullptr);
    TranslatorChoiceModel(VoiceSettings& settings, VideoSettings& video, const TranslationReadiness* readiness,
                          Scope scope, QObject* parent = nullptr);

    [[nodiscard]] TranslatorChoice choice() const;
    void setChoice(TranslatorChoice choice);
    [[nodiscard]] QString choiceText() const { return kTranslatorChoiceText.rawValue(choice()); }
    void setChoiceText(const QString& choice);
    [[nodiscard]] QVariantList chips() const;
    [[nodiscard]] QString note() const { return currentNote().first; }
    [[nodiscard]] QString hint() const { return currentNote().second; }
    [[nodiscard]] QString readiness() const;
    // Whether the local engine, which translates Russian game lines into Ukrainian offline,
    // is ready; call refresh() when that changes. None: no readiness line in game mode.
    void setLocalReady(std::function<bool()> ready) { m_localReady = std::move(ready); }
    void refresh() { emit changed(); }

    // The rules, as plain functions; texts in the interface language.
    [[nodiscard]] static bool available(TranslatorChoice choice, const QSet<VoiceProvider>& keys);
    // The key hint of a chip that cannot be taken, else empty.
    [[nodiscard]] static QString tooltip(TranslatorChoice choice, const QSet<VoiceProvider>& keys);
    // `offline` names the offline translator (Russian); `fixOnly`: the lines are spoken in their
    // own language and only repaired; `web`: the offline translator hands what it cannot
    // translate to the free web service, so its note must not say the text stays here.
    [[nodiscard]] static Note note(TranslatorChoice choice, const QSet<VoiceProvider>& keys, const QString& offline,
                                   bool fixOnly, bool web);
    // The line for a readiness answer's raw value ("" while it is being checked).
    [[nodiscard]] static QString readinessText(const QString& state);

signals:
    void changed();

private:
    [[nodiscard]] bool videoMode() const;
    [[nodiscard]] bool fixOnly() const;
    [[nodiscard]] Note currentNote() const;

    VoiceSettings& m_settings;
    VideoSettings& m_video;
    const TranslationReadiness* m_readiness;
    Scope m_scope = Scope::CurrentMode;
    std::function<bool()> m_localReady;
};

}  // namespace tolveramin
