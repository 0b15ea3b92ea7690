#pragma once

#include "platform/capture_backend.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QThread>

#include <optional>

namespace tolveramin {

// Where the zone finder takes its pictures from: one screenshot of the captured window per call.
// Called on the finder's thread; an implementation that must reach the display server from
// another thread does the hop itself.
class ZoneScreenshotSource {
public:
    virtual ~ZoneScreenshotSource() = default;
    // None when this screenshot failed; the finder skips it.
    virtual std::optional<QImage> take() = 0;
};

// Screenshots of one capture target through the capture backend. The backend is called on
// the main thread, as its contract asks: from another thread the call hops there and waits.
// A hop that the main thread drops (the program is ending) counts as a failed screenshot.
class CaptureScreenshots final : public ZoneScreenshotSource {
public:
    CaptureScreenshots(CaptureBackend& backend, CaptureTarget target) : m_backend(backend), m_target(std::move(target)) {}
    std::optional<QImage> take() override
    {
        std::optional<QImage> picture;
        auto grab = [&] {
            auto shot = m_backend.screenshot(m_target);
            if (shot.ok() && !shot.value().isNull()) picture = std::move(shot).value();
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) grab();
        else QMetaObject::invokeMethod(app, grab, Qt::BlockingQueuedConnection);
        return picture;
    }

private:
    CaptureBackend& m_backend;
    CaptureTarget m_target;
};

}  // namespace tolveramin
