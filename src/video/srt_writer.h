#pragma once

#include "video/video_cue.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

// SubRip text of dubbed cues, and saving it where the user chooses. Stateless.
namespace SRTWriter {
// "HH:MM:SS,mmm"; negative times are 0, milliseconds rounded half away from zero, hours not
// limited to two digits.
[[nodiscard]] QString timeStamp(double seconds);
// A cue's text made safe for one entry: line breaks unified, blank lines and "-->" removed,
// so that no text can end an entry early or open a false one.
[[nodiscard]] QString cueText(const QString& text);
// The entries numbered in order of start (equal starts keep their order), each shown at least
// 1 s; one line feed between lines, an empty line between entries; empty for no cues.
[[nodiscard]] QString make(const QList<VideoCue>& cues);
// Writes make() as UTF-8 to `path`, replacing what is there in one step. False on failure.
[[nodiscard]] bool write(const QList<VideoCue>& cues, const QString& path, QString* error = nullptr);
// Asks where to save (`choosePath` gets the suggested name, answers none on cancel) and writes
// there; a failure goes to the diagnostic log as "srt save FAIL …".
void save(const QList<VideoCue>& cues, const QString& name,
          const std::function<std::optional<QString>(const QString& suggested)>& choosePath);
}  // namespace SRTWriter

}  // namespace tolveramin
