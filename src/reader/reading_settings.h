#pragma once

#include "core/dub_language.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace tolveramin {

// What reading asks of the settings: the voice settings and the video settings. The
// application implements it over both; values are read fresh at every use, so a change
// applies from the next scan step on. Main thread.
class ReadingSettings {
public:
    virtual ~ReadingSettings() = default;
    // The video settings' mode is "video" (anything else is game mode).
    [[nodiscard]] virtual bool videoMode() const = 0;
    // Video mode listens to the video's speech instead of reading its captions.
    [[nodiscard]] virtual bool videoSpeechMethod() const = 0;
    [[nodiscard]] virtual bool autoStart() const = 0;
    [[nodiscard]] virtual bool autoPause() const = 0;
    [[nodiscard]] virtual bool roomEffect() const = 0;
    [[nodiscard]] virtual bool useAudioDetection() const = 0;
    // The voice provider is the local voice engine.
    [[nodiscard]] virtual bool localVoices() const = 0;
    [[nodiscard]] virtual QString localQuality() const = 0;
    // The subtitle zone in fractions of the picture, origin at the lower left.
    [[nodiscard]] virtual QRectF subtitleROI() const = 0;
    [[nodiscard]] virtual bool centeredOnly() const = 0;
    [[nodiscard]] virtual bool uniqueVoices() const = 0;
    // Only lines with a speaker label are voiced.
    [[nodiscard]] virtual bool namedOnly() const = 0;
    [[nodiscard]] virtual DubLanguage dubLanguage() const = 0;
    // The language code of the game's subtitles: "en", "ru", "uk", "auto"…
    [[nodiscard]] virtual QString gameSubtitles() const = 0;
    // The recognition code ("en-US"…) of the video's source language; none while it is "auto".
    [[nodiscard]] virtual std::optional<QString> videoRecognitionLanguage() const = 0;
    // Every start of video reading records the voiced track for saving afterwards.
    [[nodiscard]] virtual bool recordDub() const = 0;
};

// Settings held as plain values: the defaults of the voice settings until the application
// hands its own, and the settings of tests.
class PlainReadingSettings final : public ReadingSettings {
public:
    bool video = false;
    bool videoSpeech = false;
    bool autoStartOn = true;
    bool autoPauseOn = true;
    bool roomEffectOn = true;
    bool audioDetection = true;
    bool local = true;
    QString quality = QStringLiteral("4bit");
    QRectF zone{0.15, 0.04, 0.7, 0.26};
    bool centered = true;
    bool unique = true;
    bool named = false;
    DubLanguage dub = DubLanguage::Russian;
    QString subtitles = QStringLiteral("auto");
    std::optional<QString> videoLanguage;
    bool recordDubOn = false;

    [[nodiscard]] bool videoMode() const override { return video; }
    [[nodiscard]] bool videoSpeechMethod() const override { return videoSpeech; }
    [[nodiscard]] bool autoStart() const override { return autoStartOn; }
    [[nodiscard]] bool autoPause() const override { return autoPauseOn; }
    [[nodiscard]] bool roomEffect() const override { return roomEffectOn; }
    [[nodiscard]] bool useAudioDetection() const override { return audioDetection; }
    [[nodiscard]] bool localVoices() const override { return local; }
    [[nodiscard]] QString localQuality() const override { return quality; }
    [[nodiscard]] QRectF subtitleROI() const override { return zone; }
    [[nodiscard]] bool centeredOnly() const override { return centered; }
    [[nodiscard]] bool uniqueVoices() const override { return unique; }
    [[nodiscard]] bool namedOnly() const override { return named; }
    [[nodiscard]] DubLanguage dubLanguage() const override { return dub; }
    [[nodiscard]] QString gameSubtitles() const override { return subtitles; }
    [[nodiscard]] std::optional<QString> videoRecognitionLanguage() const override { return videoLanguage; }
    [[nodiscard]] bool recordDub() const override { return recordDubOn; }
};

}  // namespace tolveramin
