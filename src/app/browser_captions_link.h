#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tolveramin {

class BrowserCaptions;
class DesktopServices;
class LanguageDetector;
class SubtitleReader;
class VideoSettings;
class VideoTranslator;
class VoiceSettings;

// The caption endpoint as the program runs it: captions go to the reader, translation
// requests to the video translator into the dubbing language, and translations are served
// while video mode is chosen or once the extension has been written out. Main thread.
class BrowserCaptionsLink {
public:
    struct Parts {
        SubtitleReader* reader = nullptr;
        VideoTranslator* translator = nullptr;
        const LanguageDetector* detector = nullptr;
        const VoiceSettings* settings = nullptr;
        const VideoSettings* video = nullptr;
        DesktopServices* desktop = nullptr;
    };
    explicit BrowserCaptionsLink(Parts parts);
    ~BrowserCaptionsLink();

    [[nodiscard]] BrowserCaptions& endpoint() const { return *m_endpoint; }

    // The text in the dubbing language: unchanged when it (or its context) is already in it,
    // else through the video translator; none when that fails (logged).
    QCoro::Task<std::optional<QString>> translate(QString text, std::optional<QString> context);

private:
    Parts m_parts;
    std::unique_ptr<BrowserCaptions> m_endpoint;
};

}  // namespace tolveramin
