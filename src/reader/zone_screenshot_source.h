#pragma once

#include "platform/capture_backend.h"

#include <QImage>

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

// Screenshots of one capture target through the capture backend, on the calling thread.
class CaptureScreenshots final : public ZoneScreenshotSource {
public:
    CaptureScreenshots(CaptureBackend& backend, CaptureTarget target) : m_backend(backend), m_target(std::move(target)) {}
    std::optional<QImage> take() override
    {
        auto shot = m_backend.screenshot(m_target);
        if (!shot.ok() || shot.value().isNull()) return std::nullopt;
        return std::move(shot).value();
    }

private:
    CaptureBackend& m_backend;
    CaptureTarget m_target;
};

}  // namespace tolveramin
