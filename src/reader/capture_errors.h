#pragma once

#include "core/result.h"

#include <QString>

namespace tolveramin {

// The failures of capture preparation, as Failure values whose user text is the description
// shown in the status line.
namespace CaptureErrors {

inline const QString kNoDisplayText = QStringLiteral("Не удалось определить экран.");
inline const QString kWindowGoneText =
    QStringLiteral("Выбранное окно не найдено. Открой его (не сворачивай) и обнови список источников.");
// Shown when the desktop does not let this program capture windows at all.
inline const QString kNoCaptureAccessText = QStringLiteral(
    "Нет доступа к захвату экрана. Захват окон работает в сеансе X11 (или XWayland): выйдите из "
    "системы, выберите на экране входа сеанс X11 (Xorg) и запустите программу снова.");

[[nodiscard]] Failure noDisplay();
[[nodiscard]] Failure windowGone(quint32 windowID);
// A message of the video start, shown unchanged.
[[nodiscard]] Failure custom(const QString& message);

// What the status line says when preparing the capture failed: the access text when the
// desktop refuses capture, otherwise the failure's own description (never a made-up
// "no access" for what is really a vanished window or a display server that went away).
[[nodiscard]] QString statusText(const Failure& failure);

}  // namespace CaptureErrors
}  // namespace tolveramin
