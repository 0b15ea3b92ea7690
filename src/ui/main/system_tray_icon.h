#pragma once

#include "ui/main/tray_icon.h"

#include <memory>

class QSystemTrayIcon;

namespace tolveramin {

// The tray icon on QSystemTrayIcon (the freedesktop status notifier or the XEmbed tray). It
// needs the program's QApplication; in a plain QGuiApplication there is no tray.
class SystemTrayIcon final : public TrayIcon {
public:
    SystemTrayIcon();
    ~SystemTrayIcon() override;

    void show() override;
    void hide() override;
    void setImage(const QImage& image) override;
    [[nodiscard]] bool reallyVisible() const override;
    [[nodiscard]] QRect geometry() const override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

}  // namespace tolveramin
