#pragma once

#include "core/clock.h"
#include "reader/zone_recognition.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tolveramin {

class TextRecognizer;

// The one-shot slot between a recognition task and the scan step that polls it. The task
// puts once; the step takes what is there. Any thread; one lock.
class RecognitionBox {
public:
    void put(ZoneReading reading)
    {
        const std::lock_guard guard(m_lock);
        m_value = std::move(reading);
    }
    [[nodiscard]] std::optional<ZoneReading> take()
    {
        const std::lock_guard guard(m_lock);
        return std::exchange(m_value, std::nullopt);
    }

private:
    std::mutex m_lock;
    std::optional<ZoneReading> m_value;
};

// Runs one recognition of a zone frame away from the main thread.
class ZoneReader {
public:
    virtual ~ZoneReader() = default;
    // Recognises `frame` with `params` on another thread, puts the reading into `box` (an
    // empty text when recognition fails) and then calls `done` on the main thread. Returns
    // at once. `done` is not called once the reader is destroyed.
    virtual void launch(QImage frame, ZoneRecognitionParams params, std::shared_ptr<RecognitionBox> box,
                        std::function<void()> done) = 0;
};

// Zone recognition of the TextRecognizer on a pool thread of its own. The destructor waits
// for a recognition that is still running.
class PooledZoneReader final : public ZoneReader {
public:
    PooledZoneReader(TextRecognizer& recognizer, const Clock& clock);
    ~PooledZoneReader() override;

    void launch(QImage frame, ZoneRecognitionParams params, std::shared_ptr<RecognitionBox> box,
                std::function<void()> done) override;

private:
    TextRecognizer& m_recognizer;
    const Clock& m_clock;
    QObject m_context;  // main thread: receives the `done` calls
    QThreadPool m_pool;
};

}  // namespace tolveramin
