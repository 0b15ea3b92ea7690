#pragma once

#include "core/result.h"
#include "platform/capture_backend.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tolveramin {

// One connection to the X server with what capture needs of it: the screen, the extensions
// (MIT-SHM, Composite, RandR), a shared-memory segment for grabs, and replies awaited with a
// time-out. Used by one thread at a time.
class XcbCaptureConnection {
public:
    // Connects to `display` (empty: $DISPLAY). The failure's user text is Russian.
    static Result<std::unique_ptr<XcbCaptureConnection>> open(const QByteArray& display);
    ~XcbCaptureConnection();

    XcbCaptureConnection(const XcbCaptureConnection&) = delete;
    XcbCaptureConnection& operator=(const XcbCaptureConnection&) = delete;

    [[nodiscard]] xcb_connection_t* raw() const { return m_c; }
    [[nodiscard]] quint32 root() const { return m_root; }
    [[nodiscard]] QSize screenSize() const { return m_screenSize; }
    [[nodiscard]] bool hasComposite() const { return m_composite; }
    [[nodiscard]] bool hasShm() const { return m_shm; }
    [[nodiscard]] bool hasRandr() const { return m_randr; }
    // The connection broke (the server went away).
    [[nodiscard]] bool broken() const;

    [[nodiscard]] quint32 atom(const char* name);

    // Waits for the reply of request `sequence` up to `timeoutMs`, or until `*stop` is set.
    // Gives the reply (to be freed with std::free) or null; `error` gets the X error, if any
    // (also to be freed). On a time-out `timedOut` is set.
    void* waitReply(unsigned sequence, void** error, int timeoutMs, bool* timedOut = nullptr,
                    const std::atomic<bool>* stop = nullptr);

    // Keeps the window's own pixels in an off-screen pixmap from now on (Composite's
    // automatic redirection; nothing changes on screen). Undone when the connection closes.
    void redirect(quint32 window);

    // One picture of a region of a window (through its Composite pixmap) or of the root
    // window (`window` none). `region` in pixels of the drawable, clipped to it; an empty
    // region means all of it. `status` becomes Idle, with a null image, when the window is
    // not viewable or the region is empty. With a smaller `scaledTo` the picture is taken
    // down to that size as it is read (nearest pixel), never held at full size. When the
    // picture equals `same`, `same` itself is returned (no new image is made).
    Result<QImage> grab(std::optional<quint32> window, const QRect& region, FrameStatus& status,
                        const std::atomic<bool>* stop = nullptr, QSize scaledTo = {}, const QImage* same = nullptr);

    // Throws away queued events and errors of unchecked requests, so they do not pile up.
    void drainEvents();

    // Failures every user of the connection reports alike.
    [[nodiscard]] static Failure serverLost(const QString& context);
    [[nodiscard]] static Failure windowGone(quint32 window);

private:
    XcbCaptureConnection() = default;
    bool ensureSegment(std::size_t bytes);
    void releaseSegment();

    xcb_connection_t* m_c = nullptr;
    quint32 m_root = 0;
    QSize m_screenSize;
    int m_rootDepth = 24;
    bool m_composite = false;
    bool m_shm = false;
    bool m_randr = false;
    // The shared-memory segment of grabs: grown as needed, never shrunk.
    quint32 m_segment = 0;
    int m_segmentID = -1;
    void* m_segmentAddress = nullptr;
    std::size_t m_segmentBytes = 0;
};

}  // namespace tolveramin
