#pragma once

#include "reader/reading_settings.h"
#include "reader/speaker_labels.h"
#include "reader/text_repair.h"

namespace tolveramin {

class GameEnglish;
class VideoSettings;
class VoiceSettings;

// Reading's view of the settings: the voice settings and the video settings.
class VoiceReadingSettings final : public ReadingSettings {
public:
    VoiceReadingSettings(const VoiceSettings& settings, const VideoSettings& video)
        : m_settings(settings), m_video(video)
    {
    }

    [[nodiscard]] bool videoMode() const override;
    [[nodiscard]] bool videoSpeechMethod() const override;
    [[nodiscard]] bool autoStart() const override;
    [[nodiscard]] bool autoPause() const override;
    [[nodiscard]] bool roomEffect() const override;
    [[nodiscard]] bool useAudioDetection() const override;
    [[nodiscard]] bool localVoices() const override;
    [[nodiscard]] QString localQuality() const override;
    [[nodiscard]] QRectF subtitleROI() const override;
    [[nodiscard]] bool centeredOnly() const override;
    [[nodiscard]] bool uniqueVoices() const override;
    [[nodiscard]] bool namedOnly() const override;
    [[nodiscard]] DubLanguage dubLanguage() const override;
    [[nodiscard]] QString gameSubtitles() const override;
    [[nodiscard]] std::optional<QString> videoRecognitionLanguage() const override;
    [[nodiscard]] bool recordDub() const override;

private:
    const VoiceSettings& m_settings;
    const VideoSettings& m_video;
};

// Line assembly's repair of recognised text, and the English prefetch: a settled English line
// starts its translation while it is still on screen (none: no prefetch).
class RecognitionRepair final : public TextRepair {
public:
    explicit RecognitionRepair(GameEnglish* english = nullptr) : m_english(english) {}
    [[nodiscard]] QString fixRecognition(const QString& text, bool ukrainian) const override;
    void prefetchEnglish(const QString& line, DubLanguage target, const QSet<QString>& names) override;

private:
    GameEnglish* m_english;
};

// Line assembly's speaker labels from the speaker parser.
class ParsedSpeakerLabels final : public SpeakerLabels {
public:
    [[nodiscard]] SpeakerSplit split(const QString& line) const override;
    [[nodiscard]] QStringList lines(const QString& text) const override;
};

}  // namespace tolveramin
