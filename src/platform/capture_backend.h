#pragma once

#include "core/result.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace tolveramin {

// One window that the desktop could capture, as the window system describes it.
struct CaptureWindow {
    quint32 windowID = 0;
    QString title;                    // empty when the window has none
    QString appName;                  // the owning application's name; empty when unknown
    std::optional<QString> bundleID;  // the application's id: its Flatpak id, else its WM_CLASS class
    qint64 pid = 0;                   // 0 when the window names no process
    QRect frame;                      // pixels, in the coordinates of the whole desktop
    bool normal = true;               // an ordinary application window (no dock, menu, tooltip…)
    bool own = false;                 // a window of this program
    bool onScreen = true;             // mapped and not minimised or hidden

    bool operator==(const CaptureWindow&) const = default;
};

// One display (a monitor, or the whole X screen when the monitors are unknown).
struct CaptureDisplay {
    quint32 displayID = 0;
    QRect frame;  // pixels, in the coordinates of the whole desktop

    bool operator==(const CaptureDisplay&) const = default;
};

// What can be captured right now: the windows, topmost last (those a window manager keeps
// minimised or hidden are listed as off screen), and the displays.
struct CaptureContent {
    QList<CaptureWindow> windows;
    QList<CaptureDisplay> displays;
};

// What a stream or a screenshot shows: one window, or one whole display.
struct CaptureTarget {
    std::optional<quint32> windowID;  // none: the display
    quint32 displayID = 0;
    QPoint origin;                    // a display's top-left corner on the desktop
    QSize contentSize;                // in points (pixels on X11)
    double pixelScale = 1.0;          // pixels per point (1 on X11)

    bool operator==(const CaptureTarget&) const = default;
};

// How a stream samples its target.
struct StreamSettings {
    QRect sourceRect;                   // part of the target, in points; empty: all of it
    QSize outputSize;                   // pixels of the delivered frames; empty: as captured
    double minimumFrameInterval = 0.1;  // seconds between frames, at least
    QString threadName;                 // the stream's own thread, e.g. "tolveramin.subtitle-stream"

    bool operator==(const StreamSettings&) const = default;
};

enum class FrameStatus {
    Complete,  // a new picture
    Idle,      // a sign of life without a new picture (unchanged, hidden, or no pixels yet)
};

// Receives what a running stream produces. Every call runs on the stream's own thread, one at
// a time and in order; none comes after the stream's handle has been destroyed.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // `image` holds 32-bit pixels with the bytes blue, green, red, alpha in memory
    // (QImage::Format_RGB32 on little-endian machines) when `status` is Complete; it is null
    // otherwise. The sink may keep it: it is not reused by the stream.
    virtual void frameArrived(FrameStatus status, const QImage& image) = 0;
    // The stream ended by itself (window gone, display server gone). No frame follows.
    virtual void streamStopped(const Failure& why) = 0;
};

// A running stream. Destroying it stops the capture and waits for the stream's thread.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Re-aims the running stream (region, size, rate) without restarting it. Owner's thread.
    virtual Result<void> update(const StreamSettings& settings) = 0;
};

// What the reader needs of the desktop's screen capture, nothing more. The X11 implementation
// is XcbCaptureBackend; a desktop-portal/PipeWire one can stand beside it (its targets would
// come from the portal's choice and its streams push frames from PipeWire's loop).
//
// All calls are made from the main thread unless told otherwise; none of them waits more
// than a round trip to the display server.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    // The windows that are on screen and the displays. Fails with WaylandOnly when the session
    // has no X server (the user text says capture needs an X11 or XWayland session), with
    // ServiceUnreachable when the display server does not answer.
    virtual Result<CaptureContent> content() = 0;

    // Starts delivering frames of `target` to `sink` at most once per minimum frame interval.
    // Callable from any thread.
    virtual Result<std::unique_ptr<CaptureStream>> startStream(const CaptureTarget& target,
                                                               const StreamSettings& settings,
                                                               CaptureSink& sink) = 0;

    // One picture of `target` (a part of it when `sourceRect` is not empty, in points).
    virtual Result<QImage> screenshot(const CaptureTarget& target, const QRect& sourceRect = {}) = 0;

    // Drops the connection to the display server and makes a new one: after the server was
    // restarted this brings capture back. Running streams are not touched (they report their
    // end themselves). Tells the real outcome.
    virtual Result<void> reconnect() = 0;
};

}  // namespace tolveramin
