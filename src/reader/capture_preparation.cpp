/*
 * Turns a selected source and the backend's current list of displays and windows into a capture
 * target, a sound target and a preview size. prepare() asks the backend for the list afresh, lets
 * findWindow() pick the window and compares its number with the one kept from an earlier call,
 * which is how a window change is noticed. Failures carry a user text and a separate log text, and
 * statusText() picks what the status line shows. isBlack() stands apart and judges a finished
 * picture.
 */
#include "reader/capture_preparation.h"

#include "core/diagnostics.h"
#include "reader/capture_errors.h"
#include "reader/capture_sources.h"
#include "reader/streaming_app.h"

#include <QPainter>

#include <algorithm>

namespace tolveramin {

namespace CaptureErrors {

Failure noDisplay()
{
    return {FailureKind::NotFound, kNoDisplayText, QStringLiteral("capture: no display listed")};
}

// The number is logged in hexadecimal, so 4194311 reads 0x400007, while prepare() logs a window's
// number in decimal.
Failure windowGone(quint32 windowID)
{
    return {FailureKind::WindowGone, kWindowGoneText,
            QStringLiteral("capture: window 0x%1 not found").arg(windowID, 0, 16)};
}

Failure custom(const QString& message)
{
    return {FailureKind::Unknown, message, QStringLiteral("capture: ") + Diagnostics::escaped(message)};
}

QString statusText(const Failure& failure)
{
    // These two kinds get a fixed text whatever their userText holds; every other kind keeps its
    // own.
    if (failure.kind == FailureKind::WaylandOnly) return kNoCaptureAccessText;
    if (failure.kind == FailureKind::WindowGone) return kWindowGoneText;
    return failure.userText;
}

}  // namespace CaptureErrors

std::optional<CaptureWindow> CapturePreparation::findWindow(const CaptureContent& content,
                                                            const CaptureSource& source)
{
    if (!source.windowID) return std::nullopt;
    const std::optional<StreamingApp> client = matchStreamingApp(source.bundleID, source.appName);
    if (!client) {
        // A plain window is matched by number alone: neither its size nor its on-screen state is
        // looked at here.
        for (const CaptureWindow& w : content.windows)
            if (w.windowID == *source.windowID) return w;
        return std::nullopt;
    }
    // The largest of the client's windows; when one of them is on screen, only those count.
    std::optional<CaptureWindow> best;
    for (const CaptureWindow& w : content.windows) {
        if (!w.normal || w.own) continue;
        if (w.frame.width() < CaptureSources::kMinimumWidth || w.frame.height() < CaptureSources::kMinimumHeight)
            continue;
        if (matchStreamingApp(w.bundleID, w.appName) != client) continue;
        // Once an on-screen window is held, hidden ones drop out here whatever their size. Below,
        // an on-screen window replaces a hidden one outright: a hidden 1920 × 1080 gives way to a
        // visible 1280 × 720. The strict comparison lets the first listed win a tie.
        if (best && best->onScreen && !w.onScreen) continue;
        const qint64 area = qint64(w.frame.width()) * w.frame.height();
        if (!best || (w.onScreen && !best->onScreen) || area > qint64(best->frame.width()) * best->frame.height())
            best = w;
    }
    return best;
}

QSize CapturePreparation::previewSize(QSize size, double scale)
{
    const double s = scale > 0 ? scale : 1.0;
    const double w = size.width() * s, h = size.height() * s;
    // A width of 0 must not reach the division. 3200 × 1800 at scale 1 gives a factor of 0.5 and
    // so 1600 × 900.
    const double f = w <= 1 ? 1.0 : std::min(kPreviewWidthLimit / w, 1.0);
    return QSize(std::max(2, int(f * w)), std::max(2, int(f * h)));
}

bool CapturePreparation::isBlack(const QImage& picture)
{
    if (picture.isNull()) return false;
    QImage small(32, 18, QImage::Format_RGBA8888_Premultiplied);
    if (small.isNull()) return false;
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 32, 18), picture);
    }
    int lit = 0;
    for (int y = 0; y < small.height(); ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < small.width(); ++x) {
            const uchar* p = row + 4 * x;
            if (int(p[0]) + p[1] + p[2] > 30) ++lit;
        }
    }
    return lit < 4;
}

Result<PreparedCapture> CapturePreparation::prepare(const CaptureSource& source)
{
    Result<CaptureContent> listed = m_backend.content();
    if (!listed) return listed.failure();
    const CaptureContent& content = listed.value();
    if (content.displays.isEmpty()) return CaptureErrors::noDisplay();
    const CaptureDisplay& main = content.displays.first();

    PreparedCapture prepared;
    // The whole screen returns before the remembered window is touched, so going back to that same
    // window later is not reported as a change unless reset() was called.
    if (!source.windowID) {
        prepared.picture = CaptureTarget{std::nullopt, main.displayID, main.frame.topLeft(), main.frame.size(), 1.0};
        prepared.previewSize = previewSize(main.frame.size(), 1.0);
        return prepared;
    }

    const std::optional<CaptureWindow> window = findWindow(content, source);
    if (!window) return CaptureErrors::windowGone(*source.windowID);

    // A window spanning several displays gets the first listed one it touches; one that touches
    // none keeps the main display.
    const CaptureDisplay* shows = &main;
    for (const CaptureDisplay& d : content.displays)
        if (d.frame.intersects(window->frame)) {
            shows = &d;
            break;
        }
    prepared.window = window;
    prepared.picture = CaptureTarget{window->windowID, shows->displayID, {}, window->frame.size(), 1.0};
    prepared.sound = SoundTarget{window->pid, window->windowID};
    prepared.previewSize = previewSize(window->frame.size(), 1.0);
    m_streamWindowVisible = window->onScreen;

    if (m_capturedWindowID != window->windowID) {
        prepared.windowChanged = true;
        prepared.hadWindow = m_capturedWindowID.has_value();
        m_windowSince = m_clock.now();
        Diagnostics::write(QStringLiteral("capture window %1 %2x%3 onScreen=%4 '%5'")
                               .arg(window->windowID)
                               .arg(window->frame.width())
                               .arg(window->frame.height())
                               .arg(window->onScreen ? QStringLiteral("true") : QStringLiteral("false"))
                               .arg(Diagnostics::escaped(window->title)));
        m_capturedWindowID = window->windowID;
    }
    return prepared;
}

}  // namespace tolveramin
