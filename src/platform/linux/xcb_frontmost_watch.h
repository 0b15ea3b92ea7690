#pragma once

#include "platform/frontmost_watch.h"

#include <memory>

namespace tolveramin {

// The frontmost application on X11: the window named by the root window's
// _NET_ACTIVE_WINDOW (kept by every EWMH window manager) and its WM_CLASS. Watches the root
// window's property changes on a connection of its own. Without an X display it reports no
// application and never changes. Main thread only.
class XcbFrontmostWatch final : public FrontmostWatch {
    Q_OBJECT
public:
    // `display` as for xcb_connect; empty means $DISPLAY.
    explicit XcbFrontmostWatch(const QString& display = {}, QObject* parent = nullptr);
    ~XcbFrontmostWatch() override;

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] std::optional<FrontmostApplication> current() const override;

private:
    void readEvents();

    struct Connection;
    std::unique_ptr<Connection> m_x;
};

}  // namespace tolveramin
