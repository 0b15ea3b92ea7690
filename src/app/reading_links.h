#pragma once

#include "reader/reading_settings.h"
#include "reader/speaker_labels.h"
#include "reader/text_repair.h"

namespace tolveramin {

class VoiceSettings;

// Reading's view of the settings. The video settings come with the video issue; until then
// the program reads captions in game mode only and the video values are their defaults.
class VoiceReadingSettings final : public ReadingSettings {
public:
    explicit VoiceReadingSettings(const VoiceSettings& settings) : m_settings(settings) {}

    [[nodiscard]] bool videoMode() const override { return false; }
    [[nodiscard]] bool videoSpeechMethod() const override { return false; }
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
    [[nodiscard]] QString gameSubtitles() const override { return QStringLiteral("auto"); }
    [[nodiscard]] std::optional<QString> videoRecognitionLanguage() const override { return std::nullopt; }

private:
    const VoiceSettings& m_settings;
};

// Line assembly's repair of recognised text. The English prefetch joins when the video
// translator exists (it is the line translator English game lines go through).
class RecognitionRepair final : public TextRepair {
public:
    [[nodiscard]] QString fixRecognition(const QString& text, bool ukrainian) const override;
    void prefetchEnglish(const QString&, DubLanguage, const QSet<QString>&) override {}
};

// Line assembly's speaker labels from the speaker parser.
class ParsedSpeakerLabels final : public SpeakerLabels {
public:
    [[nodiscard]] SpeakerSplit split(const QString& line) const override;
    [[nodiscard]] QStringList lines(const QString& text) const override;
};

}  // namespace tolveramin
