#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "platform/capture_backend.h"
#include "reader/capture_source.h"
#include "reader/sound_target.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace tolveramin {

// What a preparation found: the picture to capture, whose sound to tap and the size of a
// still preview of it.
struct PreparedCapture {
    CaptureTarget picture;
    SoundTarget sound;
    std::optional<CaptureWindow> window;  // none: the whole screen
    QSize previewSize;                    // pixels, at most 1600 wide, the picture's aspect
    // The captured window differs from the one prepared before (`hadWindow`: there was one).
    bool windowChanged = false;
    bool hadWindow = false;
};

// Turns the selected source into what to capture. The whole screen is the first display; a
// plain window is found by its number; a streaming client's window is found anew every time
// among the client's windows (the largest, the first listed on a tie), whatever number the
// source remembered, since clients replace their window when a stream (re)connects. Windows
// of this program are never a client's window.
//
// Main thread; one round trip to the display server per preparation.
class CapturePreparation {
public:
    static constexpr int kPreviewWidthLimit = 1600;

    CapturePreparation(CaptureBackend& backend, Clock& clock) : m_backend(backend), m_clock(clock) {}

    // Fails with CaptureErrors::noDisplay, CaptureErrors::windowGone or the backend's own
    // failure (WaylandOnly, ServiceUnreachable). Logs "capture window …" when the window
    // changes.
    Result<PreparedCapture> prepare(const CaptureSource& source);

    [[nodiscard]] std::optional<quint32> capturedWindowID() const { return m_capturedWindowID; }
    // When the captured window last changed.
    [[nodiscard]] SteadyTime windowSince() const { return m_windowSince; }
    // The captured window was on screen at the last preparation.
    [[nodiscard]] bool streamWindowVisible() const { return m_streamWindowVisible; }
    // Forgets the captured window, so that the next preparation counts as a first one.
    void reset() { m_capturedWindowID.reset(); }

    // The window a preparation for `source` takes from `content`; none when it is not there.
    [[nodiscard]] static std::optional<CaptureWindow> findWindow(const CaptureContent& content,
                                                                 const CaptureSource& source);
    // A still preview of a content of `size` points at `scale` pixels per point: never
    // enlarged, at most 1600 pixels wide, at least 2 × 2.
    [[nodiscard]] static QSize previewSize(QSize size, double scale);
    // The picture drawn into 32 × 18 has fewer than 4 pixels whose red + green + blue
    // exceeds 30. A null picture is not black (nothing is known of it).
    [[nodiscard]] static bool isBlack(const QImage& picture);

private:
    CaptureBackend& m_backend;
    Clock& m_clock;
    std::optional<quint32> m_capturedWindowID;
    SteadyTime m_windowSince = kDistantPast;
    bool m_streamWindowVisible = true;
};

}  // namespace tolveramin
