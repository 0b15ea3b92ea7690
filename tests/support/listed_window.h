#pragma once

#include "platform/capture_backend.h"
#include "support/wait.h"

#include <optional>

namespace tolveramin::testing {

// The capture listing's entry of window `id` now, if it has one.
inline std::optional<CaptureWindow> listedNow(CaptureBackend& backend, quint32 id)
{
    if (auto content = backend.content())
        for (const CaptureWindow& w : content->windows)
            if (w.windowID == id) return w;
    return std::nullopt;
}

// The same once the backend lists the window (within 5 s).
inline std::optional<CaptureWindow> listedWindow(CaptureBackend& backend, quint32 id)
{
    std::optional<CaptureWindow> window;
    waitUntil([&] { return (window = listedNow(backend, id)).has_value(); });
    return window;
}

}  // namespace tolveramin::testing
