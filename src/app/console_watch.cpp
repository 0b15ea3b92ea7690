/*
 * Builds the console link from a socket probe, the system clock and the real sleeper, and answers
 * its question about a running client by searching the captured window list.
 */
#include "app/console_watch.h"

#include "core/clock.h"
#include "platform/capture_backend.h"
#include "platform/linux/socket_ps5_probe.h"
#include "reader/ps5_link.h"
#include "reader/sleeper.h"
#include "reader/streaming_app.h"

namespace tolveramin {

ConsoleWatch::ConsoleWatch(CaptureBackend& capture)
    : m_probe(std::make_unique<SocketPS5Probe>(SocketPS5Probe::fromEnvironment()))
{
    PS5Link::Parts parts;
    parts.probe = m_probe.get();
    parts.clock = &Clock::system();
    parts.sleeper = &Sleeper::real();
    // Keeps a reference, so `capture` must outlive the link. A failed window listing counts as no
    // client running.
    parts.clientRunning = [&capture] {
        const Result<CaptureContent> content = capture.content();
        if (!content) return false;
        for (const CaptureWindow& w : content.value().windows) {
            if (w.own) continue;
            const std::optional<StreamingApp> app = matchStreamingApp(w.bundleID, w.appName);
            if (app == StreamingApp::RemotePlay || app == StreamingApp::PxPlay) return true;
        }
        return false;
    };
    m_link = std::make_unique<PS5Link>(std::move(parts));
}

ConsoleWatch::~ConsoleWatch() = default;

}  // namespace tolveramin
