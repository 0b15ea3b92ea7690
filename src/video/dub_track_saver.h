#pragma once

#include "core/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

class DubRecorder;

// Copies the last recorded dub track to where the user chooses. Failures go only to the
// diagnostic log ("dub save FAIL …"); the recording stays, so it can be saved again.
namespace DubTrackSaver {
// Nothing, and no question asked, before a recording has finished. An existing file at the
// chosen place goes through `trash` first.
void save(const DubRecorder& recorder, const QString& name,
          const std::function<std::optional<QString>(const QString& suggested)>& choosePath,
          const std::function<Result<void>(const QString& path)>& trash);
}  // namespace DubTrackSaver

}  // namespace tolveramin
