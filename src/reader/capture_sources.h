#pragma once

#include "platform/capture_backend.h"
#include "reader/capture_source.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

// The rules that turn what the desktop can capture into the list the pickers show, and that
// choose a source when the user has not chosen one in this run. Pure functions.
namespace CaptureSources {

// Smaller windows are tool windows and pop-ups, never a game.
inline constexpr int kMinimumWidth = 320;
inline constexpr int kMinimumHeight = 200;

// The whole screen first, then one entry per streaming client (its first window), then the
// other windows; each group by label, in the user's locale, ignoring case. Windows that are
// small, not ordinary application windows, or our own are left out.
[[nodiscard]] QList<CaptureSource> build(const CaptureContent& content);

// The source to select after a refresh. `current` is kept when the choice was made before
// (`didAutoSelect`) and it is still listed; otherwise the window remembered under
// "sourceKey", else the first streaming client, else the whole screen. None: keep `current`.
[[nodiscard]] std::optional<QString> choose(const QList<CaptureSource>& sources, bool didAutoSelect,
                                            const QString& current, const std::optional<QString>& savedKey);

}  // namespace CaptureSources
}  // namespace tolveramin
