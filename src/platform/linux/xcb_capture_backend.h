#pragma once

#include "platform/capture_backend.h"

#include <QString>

#include <memory>
#include <mutex>

namespace tolveramin {

// Screen capture on X11 (and XWayland) through XCB.
//
// Windows come from the window manager's _NET_CLIENT_LIST, or, when no EWMH window manager
// runs, from the viewable top-level children of the root window. Titles are _NET_WM_NAME
// (else WM_NAME); the application is WM_CLASS's class, its id a Flatpak id when the window's
// process (_NET_WM_PID) runs in one.
//
// Window frames are read from the window's own Composite pixmap, so a covered window still
// gives its own pixels; the region is fetched with MIT-SHM (plain GetImage where SHM is
// missing, the window itself where Composite is missing). Each stream has its own connection
// and thread; replies are awaited with a time-out, so a display server that stops answering
// ends in missing frames, not in a hung thread.
class XcbCaptureBackend final : public CaptureBackend {
public:
    struct Options {
        QString display;                    // as for xcb_connect; empty: $DISPLAY
        QString procRoot = QStringLiteral("/proc");
        qint64 ownPid = 0;                  // windows of this process are `own`; 0: this process
    };

    XcbCaptureBackend();
    explicit XcbCaptureBackend(Options options);
    ~XcbCaptureBackend() override;

    Result<CaptureContent> content() override;
    Result<std::unique_ptr<CaptureStream>> startStream(const CaptureTarget& target,
                                                       const StreamSettings& settings,
                                                       CaptureSink& sink) override;
    Result<QImage> screenshot(const CaptureTarget& target, const QRect& sourceRect = {}) override;
    Result<void> reconnect() override;

    // Reads a process's Flatpak application id from `procRoot`/<pid>: its ".flatpak-info",
    // else its cgroup ("app-flatpak-<id>-<n>.scope"). Empty when it runs outside Flatpak.
    [[nodiscard]] static QString flatpakAppID(const QString& procRoot, qint64 pid);

private:
    Result<void> ensureConnectedLocked();

    struct Connection;
    Options m_options;
    std::mutex m_lock;  // the listing connection is used by one caller at a time
    std::unique_ptr<Connection> m_x;
};

}  // namespace tolveramin
