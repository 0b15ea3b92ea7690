#pragma once

#include "reader/check_rows.h"

namespace tolveramin {

class LocalVoiceEngine;
class VideoSettings;
class VoiceSettings;

// What the self-check reads of the voice settings, the video settings and the local voice
// engine, read afresh for each run. Main thread.
[[nodiscard]] CheckFacts gatherCheckFacts(const VoiceSettings& settings, const VideoSettings& video,
                                          const LocalVoiceEngine& engine);

}  // namespace tolveramin
