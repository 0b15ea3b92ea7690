#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class SubtitleReader;
class VideoSettings;
class VoiceSettings;

// The game audio panel's rules over the five ducking settings: the level as a percentage, the
// hints for the game or the video, the smoothness's description and the status line from the
// reader's state. The ducker reads the settings itself when a line starts or ends; only the
// centre-voice removal is applied at once (`applyNow`), so it starts or stops mid-line.
// Main thread.
class GameAudioPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool duckOriginal READ duckOriginal WRITE setDuckOriginal NOTIFY changed)
    Q_PROPERTY(double duckLevel READ duckLevel WRITE setDuckLevel NOTIFY changed)
    Q_PROPERTY(bool duckSpeechOnly READ duckSpeechOnly WRITE setDuckSpeechOnly NOTIFY changed)
    Q_PROPERTY(bool removeVoice READ removeVoice WRITE setRemoveVoice NOTIFY changed)
    Q_PROPERTY(int duckSmoothness READ duckSmoothness WRITE setDuckSmoothness NOTIFY changed)
    // Texts below are translated.
    Q_PROPERTY(QString levelText READ levelText NOTIFY changed)
    Q_PROPERTY(QString titleHint READ titleHint NOTIFY changed)
    Q_PROPERTY(QString kindHint READ kindHint NOTIFY changed)
    Q_PROPERTY(QString smoothnessText READ smoothnessText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusActive READ statusActive NOTIFY changed)

public:
    struct Parts {
        VoiceSettings* settings = nullptr;  // required
        VideoSettings* video = nullptr;     // required
        SubtitleReader* reader = nullptr;   // none: never running, never ducking
        // Applies the settings to the ducker now, with the reader's current speaking state.
        std::function<void()> applyNow;
    };

    explicit GameAudioPanelModel(Parts parts, QObject* parent = nullptr);

    [[nodiscard]] bool duckOriginal() const;
    void setDuckOriginal(bool on);
    [[nodiscard]] double duckLevel() const;
    void setDuckLevel(double level);
    [[nodiscard]] bool duckSpeechOnly() const;
    void setDuckSpeechOnly(bool on);
    [[nodiscard]] bool removeVoice() const;
    void setRemoveVoice(bool on);
    [[nodiscard]] int duckSmoothness() const;
    void setDuckSmoothness(int smoothness);

    // 0.125 → "13%" (halves away from zero).
    [[nodiscard]] static QString percent(double level);
    [[nodiscard]] QString levelText() const { return percent(duckLevel()); }
    [[nodiscard]] QString titleHint() const;
    [[nodiscard]] QString kindHint() const;
    [[nodiscard]] QString smoothnessText() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] bool statusActive() const;

signals:
    void changed();

private:
    [[nodiscard]] bool video() const;

    Parts m_parts;
};

}  // namespace tolveramin
