#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class DubLanguageCardModel;
class GameDictionary;
class OnDeviceTranslator;
class Pronunciation;
class SubtitleReader;
class VideoSettings;
class VoiceSettings;
class DubLanguageSwitchModel;
class GameAudioPanelModel;
class GameSubtitlesModel;
class PronunciationPanelModel;

// The game tab's view models as the window reaches them: made and connected by the program,
// owned by it. Main thread.
class GameTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QObject* dubSwitch READ dubSwitch CONSTANT)
    Q_PROPERTY(QObject* dubCard READ dubCard CONSTANT)
    Q_PROPERTY(QObject* subtitles READ subtitles CONSTANT)
    Q_PROPERTY(QObject* audio READ audio CONSTANT)
    Q_PROPERTY(QObject* pronunciation READ pronunciation CONSTANT)

public:
    struct Parts {
        DubLanguageSwitchModel* dubSwitch = nullptr;
        DubLanguageCardModel* dubCard = nullptr;
        GameSubtitlesModel* subtitles = nullptr;
        GameAudioPanelModel* audio = nullptr;
        PronunciationPanelModel* pronunciation = nullptr;
    };

    // What the cards are made over; all required but the translator.
    struct Deps {
        VoiceSettings* settings = nullptr;
        VideoSettings* video = nullptr;
        SubtitleReader* reader = nullptr;
        const OnDeviceTranslator* onDevice = nullptr;
        Pronunciation* pronunciation = nullptr;
        GameDictionary* dictionary = nullptr;
        std::function<QString()> gameName;
        // Says a text as a sample with the default gender's voice (the dictionary's listen
        // buttons); none: they are silent.
        std::function<void(const QString&)> speakSample;
        // Tells the ducker now what the settings are, with the reader's speaking state.
        std::function<void()> applyDucking;
    };
    // Makes the cards' models as children of the tab.
    static GameTab* make(const Deps& deps, QObject* parent);

    explicit GameTab(Parts parts, QObject* parent = nullptr) : QObject(parent), m_parts(parts) {}

    [[nodiscard]] QObject* dubSwitch() const;
    [[nodiscard]] QObject* dubCard() const;
    [[nodiscard]] QObject* subtitles() const;
    [[nodiscard]] QObject* audio() const;
    [[nodiscard]] QObject* pronunciation() const;

private:
    Parts m_parts;
};

}  // namespace tolveramin
