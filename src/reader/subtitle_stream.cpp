/*
 * Runs one capture stream over the subtitle zone and hands its pictures to a polling reader.
 * start() asks the backend for a stream and gives it an Output tagged with a generation number;
 * samples come back through that Output into frameArrived(), which fills the slot that nextFrame()
 * reads. A report whose generation is not the current one changes no state, so a late sample of a
 * replaced stream cannot mix with the new one. signature() and distance() are independent of the
 * stream and serve to compare two pictures.
 */
#include "reader/subtitle_stream.h"

#include "reader/bgra_image.h"

#include "core/diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tolveramin {

SubtitleStream::SubtitleStream(CaptureBackend& backend, Clock& clock) : m_backend(backend), m_clock(clock) {}

SubtitleStream::~SubtitleStream() { stop(); }

// With a 1000 × 720 content, a zone of full width and y from 0 to 0.3 gives top 504 and bottom
// 720, so a source of 1000 × 216 points; at a pixel scale of 2 the output is 2000 × 432.
StreamSettings SubtitleStream::config(const CaptureTarget& target, const QRectF& roi)
{
    const double w = target.contentSize.width(), h = target.contentSize.height();
    // A scale of zero or less counts as one pixel per point.
    const double scale = target.pixelScale > 0 ? target.pixelScale : 1.0;
    // The flip turns the zone's lower-left origin into the content's upper-left one; the
    // rectangle is rounded outward to whole points. Edges within a hair of a whole point are
    // that point: 720 × (1 − 0.3) must give 504, not the 503.99… of floating point.
    auto snap = [](double v) {
        const double whole = std::round(v);
        return std::abs(v - whole) < 1e-6 ? whole : v;
    };
    // Since y grows upward in the zone, roi.bottom(), the larger y, is the upper edge on screen.
    const double left = std::floor(snap(w * roi.left())), top = std::floor(snap(h * (1.0 - roi.bottom())));
    const double right = std::ceil(snap(w * roi.right())), bottom = std::ceil(snap(h * (1.0 - roi.top())));
    const QRect source(int(left), int(top), int(right - left), int(bottom - top));
    StreamSettings settings;
    settings.sourceRect = source;
    settings.outputSize = QSize(std::max(2, int(source.width() * scale)), std::max(2, int(source.height() * scale)));
    settings.minimumFrameInterval = kMinimumFrameInterval;
    settings.threadName = QString::fromLatin1(kThreadName);
    return settings;
}

Result<void> SubtitleStream::start(const CaptureTarget& target, const QRectF& roi)
{
    stop();
    quint64 generation = 0;
    {
        const std::lock_guard guard(m_lock);
        // Raised before the backend is called, so even a failed start leaves reports of the
        // previous stream outdated.
        generation = ++m_generation;
    }
    // The Output must exist before startStream() because the backend gets a reference to it and
    // may deliver samples before that call returns.
    auto output = std::make_unique<Output>(*this, generation);
    Result<std::unique_ptr<CaptureStream>> started = m_backend.startStream(target, config(target, roi), *output);
    if (!started) return started.failure();
    const std::lock_guard guard(m_lock);
    m_stream = std::move(started.value());
    m_output = std::move(output);
    m_target = target;
    m_roi = roi;
    m_running = true;
    m_startedAt = m_clock.now();
    // Until a later sample arrives, health() reports no sinceFrame for the new stream.
    m_lastCallback.reset();
    return {};
}

Result<void> SubtitleStream::update(const QRectF& roi)
{
    CaptureTarget target;
    {
        const std::lock_guard guard(m_lock);
        if (!m_stream || !m_running) return {};
        target = m_target;
    }
    // The handle belongs to the main thread, which is this one: no lock needed to use it.
    if (Result<void> updated = m_stream->update(config(target, roi)); !updated) return updated;
    const std::lock_guard guard(m_lock);
    // Stored only after the backend accepted the new region, so roi() keeps naming the one in use.
    m_roi = roi;
    return {};
}

void SubtitleStream::stop()
{
    // Both are moved out under the lock and destroyed outside it.
    std::unique_ptr<CaptureStream> stream;
    std::unique_ptr<Output> output;
    {
        const std::lock_guard guard(m_lock);
        stream = std::move(m_stream);
        output = std::move(m_output);
        m_running = false;
        m_latest.reset();
    }
    // The stream's thread may be waiting for the lock to hand over a frame: end it unlocked.
    stream.reset();
    // The stream holds a reference to the output, so the output has to go second; leaving it to
    // the end of scope would destroy them in the opposite order.
    output.reset();
}

void SubtitleStream::frameArrived(quint64 generation, FrameStatus status, const QImage& image)
{
    {
        const std::lock_guard guard(m_lock);
        if (generation != m_generation) return;
        // Every sample is a sign of life, also one without a picture.
        m_lastCallback = m_clock.now();
    }
    if (status != FrameStatus::Complete || image.isNull()) return;
    const std::lock_guard guard(m_lock);
    // The lock was released since the first check, so a restart may have come in between.
    if (generation != m_generation) return;
    m_latest = image;
    // The counter, not the picture, tells nextFrame() that something new is there; frames replaced
    // before being taken are lost to the reader but still counted for takeFrameCount().
    ++m_latestID;
    ++m_frameCount;
}

void SubtitleStream::streamStopped(quint64 generation, const Failure& why)
{
    {
        const std::lock_guard guard(m_lock);
        // The handle stays until the main thread stops or restarts: a stream's thread cannot end itself.
        if (generation == m_generation) m_running = false;
    }
    Diagnostics::write(QStringLiteral("subtitle stream stopped: ") + why.logText);
}

std::optional<QImage> SubtitleStream::nextFrame()
{
    const std::lock_guard guard(m_lock);
    if (!m_latest) return std::nullopt;
    if (m_latestID != m_takenID) {
        m_takenID = m_latestID;
        m_repeats = 0;
        return m_latest;
    }
    // The same picture is given a second time, which lets a reader see an unchanged zone twice
    // even when the backend sends nothing new.
    if (m_repeats == 0) {
        m_repeats = 1;
        return m_latest;
    }
    return std::nullopt;
}

SubtitleStream::Health SubtitleStream::health() const
{
    const SteadyTime now = m_clock.now();
    const std::lock_guard guard(m_lock);
    Health health;
    health.sinceStart = secondsBetween(m_startedAt, now);
    if (m_lastCallback) health.sinceFrame = secondsBetween(*m_lastCallback, now);
    return health;
}

bool SubtitleStream::running() const
{
    const std::lock_guard guard(m_lock);
    return m_running;
}

QRectF SubtitleStream::roi() const
{
    const std::lock_guard guard(m_lock);
    return m_roi;
}

int SubtitleStream::takeFrameCount()
{
    const std::lock_guard guard(m_lock);
    return std::exchange(m_frameCount, 0);
}

Fingerprint SubtitleStream::signature(const QImage& frame)
{
    Fingerprint counts{};
    if (frame.isNull() || frame.height() < 1 || frame.width() < 1) return counts;
    const QImage image = asBgra(frame);
    const uchar* base = image.constBits();
    if (!base) return counts;
    const int width = image.width(), height = image.height();
    const qsizetype bytesPerRow = image.bytesPerLine();
    // Sampling thins out large pictures: 216 rows give a step of 3 and 72 sampled rows, six for
    // each cell row. Fewer than 144 rows and 768 columns are ever visited, so a cell's count stays
    // far below the quint16 limit.
    const int rowStep = height >= 72 ? height / 72 : 1;
    const int columnStep = width >= 384 ? width / 384 : 1;
    for (int y = 0; y < height; y += rowStep) {
        const int row = std::min(y * kRows / height, kRows - 1);
        const uchar* line = base + qsizetype(y) * bytesPerRow;
        quint16* cells = counts.data() + row * kColumns;
        for (int x = 0; x < width; x += columnStep) {
            const uchar* pixel = line + 4 * qsizetype(x);
            // The brightest colour channel decides, so saturated coloured text counts as well as
            // white; the fourth byte is ignored.
            if (std::max({pixel[0], pixel[1], pixel[2]}) > 190) ++cells[std::min(x * kColumns / width, kColumns - 1)];
        }
    }
    return counts;
}

// Cells {10, 0} against {5, 5} differ by 10 with a sum of maxima of 15, which gives 0.67. Cells of
// `b` beyond the size of `a` are ignored, and two dark fingerprints are equal.
double SubtitleStream::distance(std::span<const quint16> a, std::span<const quint16> b)
{
    if (a.empty()) return 0;
    qint64 difference = 0, largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A shorter `b` counts its missing cells as dark.
        const int other = i < b.size() ? b[i] : 0;
        difference += std::abs(int(a[i]) - other);
        largest += std::max(int(a[i]), other);
    }
    return largest == 0 ? 0.0 : double(difference) / double(largest);
}

}  // namespace tolveramin
