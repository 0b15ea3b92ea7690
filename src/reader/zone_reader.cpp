#include "reader/zone_reader.h"

#include "core/diagnostics.h"
#include "platform/text_recognizer.h"

#include <QMetaObject>
#include <QThread>

namespace tolveramin {

PooledZoneReader::PooledZoneReader(TextRecognizer& recognizer, const Clock& clock)
    : m_recognizer(recognizer), m_clock(clock)
{
    // The scan step keeps to one recognition at a time; a late one may overlap the next.
    m_pool.setMaxThreadCount(2);
    m_pool.setThreadPriority(QThread::HighPriority);
}

PooledZoneReader::~PooledZoneReader() { m_pool.waitForDone(); }

void PooledZoneReader::launch(QImage frame, ZoneRecognitionParams params, std::shared_ptr<RecognitionBox> box,
                              std::function<void()> done)
{
    m_pool.start([this, frame = std::move(frame), params = std::move(params), box = std::move(box),
                  done = std::move(done)]() mutable {
        Result<ZoneReading> reading = ZoneRecognition::recognize(m_recognizer, frame, params, m_clock.now());
        if (reading) {
            box->put(std::move(reading.value()));
        } else if (reading.failure().kind == FailureKind::TimedOut) {
            Diagnostics::write(reading.failure().logText);
            ZoneReading stopped;
            stopped.abandoned = true;
            box->put(std::move(stopped));
        } else {
            Diagnostics::write(QStringLiteral("ocr failed: ") + reading.failure().logText);
            box->put(ZoneReading{});
        }
        // Queued to the main thread; dropped when the context is gone.
        QMetaObject::invokeMethod(&m_context, std::move(done), Qt::QueuedConnection);
    });
}

}  // namespace tolveramin
