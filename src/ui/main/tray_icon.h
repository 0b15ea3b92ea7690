#pragma once

#include <QImage>
#include <QRect>

#include <functional>

namespace tolveramin {

// The program's icon in the desktop's system tray, as the tray mode needs it. Main thread.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setImage(const QImage& image) = 0;
    // Shown in a tray that the user can see: a tray exists and gave the icon a place.
    [[nodiscard]] virtual bool reallyVisible() const = 0;
    // Where the icon is on the screen; empty when unknown.
    [[nodiscard]] virtual QRect geometry() const = 0;
    // A click on the icon.
    std::function<void()> onActivated;
};

}  // namespace tolveramin
