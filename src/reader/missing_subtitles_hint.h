#pragma once

#include "core/clock.h"

#include <QString>

#include <optional>

namespace tolveramin {

// The video-mode hint that speech is heard but no subtitles are seen. It goes on when the zone
// has shown no text for more than 10 s while the window's sound held speech in the last 8 s,
// at most once per quiet period, and off again once text has been seen within the last 2 s.
// The reader asks it on every speed-log call and shows the status it answers. Main thread.
class MissingSubtitlesHint {
public:
    static constexpr double kQuietSeconds = 10;
    static constexpr double kSpeechWindowSeconds = 8;
    static constexpr double kSeenAgainSeconds = 2;

    static inline const QString kHintStatus =
        QStringLiteral("Слышу речь, но не вижу субтитров — включите CC в плеере или проверьте рамку.");
    static inline const QString kReadingPrefix = QStringLiteral("Читаю субтитры видео: ");

    struct Situation {
        bool videoSubtitles = false;  // video mode reading the captions (not listening to speech)
        bool running = false;
        bool paused = false;          // the video is paused
        SteadyTime lastSeenText = kDistantPast;
        SteadyTime videoStartedAt = kDistantPast;
        // The window's sound held speech in the last 8 s.
        bool speechHeard = false;
        QString sourceLabel;
    };

    // The status to show now, or none when nothing changes. Writes the log line of the hint.
    std::optional<QString> check(const Situation& situation, SteadyTime now);
    [[nodiscard]] bool showing() const { return m_showing; }

private:
    bool m_showing = false;
};

}  // namespace tolveramin
