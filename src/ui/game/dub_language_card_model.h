#pragma once

#include "speech/voice_provider.h"
#include "translation/translator_choice.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

class VideoSettings;
class VoiceSettings;

// The dubbing-language card's rules: which of the two ready setups the settings amount to
// ("local": voices on this computer, "cloud": voices from a service, "custom": neither), the
// tiles that write a setup, and the expert summary. It keeps no state of its own: everything is
// read from the voice settings and the game translator choice. Main thread.
class DubLanguageCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QString preset READ presetText NOTIFY changed)
    Q_PROPERTY(bool localVoices READ localVoices NOTIFY changed)
    // "Перевод: … · Голоса: …", composed and translated.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // A cloud voice service without a key for translation by a chat model.
    Q_PROPERTY(bool keyHintShown READ keyHintShown NOTIFY changed)
    // The label before the translator choice: "Перевод" for Ukrainian, else "ИИ" (Russian).
    Q_PROPERTY(QString translatorLabel READ translatorLabel NOTIFY changed)

public:
    enum class Preset { Local, Cloud, Custom };

    DubLanguageCardModel(VoiceSettings& settings, VideoSettings& video, QObject* parent = nullptr);

    [[nodiscard]] static Preset preset(VoiceProvider provider, TranslatorChoice translator);
    // The first of ElevenLabs, Cartesia, MiniMax, OpenAI, Azure, Gemini with a saved key.
    [[nodiscard]] static std::optional<VoiceProvider> bestCloudVoice(const QSet<VoiceProvider>& savedKeys);

    [[nodiscard]] Preset preset() const;
    [[nodiscard]] QString presetText() const;
    [[nodiscard]] bool localVoices() const;
    [[nodiscard]] QString summary() const;
    [[nodiscard]] bool keyHintShown() const;
    [[nodiscard]] QString translatorLabel() const;

    // Writes a setup: the game translator back to automatic, then the provider (the local
    // engine, or the best cloud service with a key, ElevenLabs without one). Also when the
    // setup is chosen already. "custom" or an unknown name does nothing.
    Q_INVOKABLE void apply(const QString& preset);

signals:
    void changed();

private:
    VoiceSettings& m_settings;
    VideoSettings& m_video;
};

}  // namespace tolveramin
