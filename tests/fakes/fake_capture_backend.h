#pragma once

#include "platform/capture_backend.h"

#include <QList>

#include <functional>

#include <memory>
#include <mutex>
#include <optional>

namespace tolveramin {

// A capture backend in memory: the test sets what is listed, sees every stream that was
// started (target, settings, updates, whether it still runs) and plays frames and stop
// reports into the newest running stream's sink on its own thread, as a real stream would on
// the stream's thread.
class FakeCaptureBackend final : public CaptureBackend {
public:
    struct Started {
        CaptureTarget target;
        StreamSettings settings;
        CaptureSink* sink = nullptr;
        bool running = true;
        QList<StreamSettings> updates;
    };

    // What content() answers.
    CaptureContent listed;
    std::optional<Failure> listFailure;
    std::optional<Failure> startFailure;
    std::optional<Failure> updateFailure;
    std::optional<Failure> reconnectFailure;
    QImage screenshotImage;
    // Runs at the start of every content() call with its number (the first is 1), e.g. to
    // let a window appear on the third look.
    std::function<void(int call)> beforeListing;

    Result<CaptureContent> content() override
    {
        int call = 0;
        {
            const std::lock_guard guard(m_lock);
            call = ++m_contentCalls;
        }
        if (beforeListing) beforeListing(call);
        const std::lock_guard guard(m_lock);
        if (listFailure) return *listFailure;
        return listed;
    }

    Result<std::unique_ptr<CaptureStream>> startStream(const CaptureTarget& target, const StreamSettings& settings,
                                                       CaptureSink& sink) override
    {
        const std::lock_guard guard(m_lock);
        if (startFailure) return *startFailure;
        m_started.push_back({target, settings, &sink, true, {}});
        return std::unique_ptr<CaptureStream>(std::make_unique<Stream>(*this, m_started.size() - 1));
    }

    Result<QImage> screenshot(const CaptureTarget&, const QRect&) override
    {
        const std::lock_guard guard(m_lock);
        ++m_screenshots;
        if (screenshotImage.isNull())
            return Failure{FailureKind::NotFound, QStringLiteral("нет снимка"), QStringLiteral("capture: fake has no picture")};
        return screenshotImage;
    }

    Result<void> reconnect() override
    {
        const std::lock_guard guard(m_lock);
        ++m_reconnects;
        if (reconnectFailure) return *reconnectFailure;
        return {};
    }

    // Plays one sample into the newest running stream; false when none runs.
    bool deliver(FrameStatus status, const QImage& image = {})
    {
        CaptureSink* sink = runningSink();
        if (sink) sink->frameArrived(status, image);
        return sink != nullptr;
    }
    // The newest running stream ends by itself, as when its window closes.
    bool end(const Failure& why)
    {
        CaptureSink* sink = runningSink();
        if (sink) sink->streamStopped(why);
        return sink != nullptr;
    }

    [[nodiscard]] QList<Started> started() const
    {
        const std::lock_guard guard(m_lock);
        return m_started;
    }
    [[nodiscard]] int runningStreams() const
    {
        const std::lock_guard guard(m_lock);
        int n = 0;
        for (const Started& s : m_started) n += s.running ? 1 : 0;
        return n;
    }
    [[nodiscard]] int contentCalls() const { const std::lock_guard guard(m_lock); return m_contentCalls; }
    [[nodiscard]] int reconnects() const { const std::lock_guard guard(m_lock); return m_reconnects; }
    [[nodiscard]] int screenshots() const { const std::lock_guard guard(m_lock); return m_screenshots; }

private:
    class Stream final : public CaptureStream {
    public:
        Stream(FakeCaptureBackend& backend, qsizetype index) : m_backend(backend), m_index(index) {}
        ~Stream() override
        {
            const std::lock_guard guard(m_backend.m_lock);
            m_backend.m_started[m_index].running = false;
        }
        Result<void> update(const StreamSettings& settings) override
        {
            const std::lock_guard guard(m_backend.m_lock);
            if (m_backend.updateFailure) return *m_backend.updateFailure;
            m_backend.m_started[m_index].updates.push_back(settings);
            return {};
        }

    private:
        FakeCaptureBackend& m_backend;
        qsizetype m_index;
    };

    CaptureSink* runningSink() const
    {
        const std::lock_guard guard(m_lock);
        for (auto it = m_started.rbegin(); it != m_started.rend(); ++it)
            if (it->running) return it->sink;
        return nullptr;
    }

    mutable std::mutex m_lock;
    QList<Started> m_started;
    int m_contentCalls = 0;
    int m_reconnects = 0;
    int m_screenshots = 0;
};

}  // namespace tolveramin
