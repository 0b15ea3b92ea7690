#pragma once

#include <QtGlobal>

#include <optional>

namespace tolveramin {

// Whose sound the game-audio capture takes: the PulseAudio streams of the process tree of
// `pid`, the process that owns the captured window. `pid` 0: the window names no process
// (or the whole screen is captured), so no one application's sound can be told apart.
struct SoundTarget {
    qint64 pid = 0;
    std::optional<quint32> windowID;

    bool operator==(const SoundTarget&) const = default;
};

}  // namespace tolveramin
