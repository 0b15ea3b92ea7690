/*
 * Reduces each sampled frame to a grid of brightnesses and compares it with the previous sample to
 * date the last motion. `ingest` does the sampling and moves that date forward, `reset` drops the
 * comparison base, and `stillSeconds` measures from the date to now.
 */
#include "reader/motion_meter.h"

#include "reader/bgra_image.h"

#include "core/diagnostics.h"

#include <algorithm>
#include <cstdlib>

namespace tolveramin {

MotionMeter::MotionMeter(Clock& clock) : m_clock(clock), m_lastMotion(clock.now()) {}

MotionMeter::Cells MotionMeter::cells(const QImage& frame)
{
    Cells out{};
    const QImage image = asBgra(frame);
    const uchar* base = image.constBits();
    const int w = image.width(), h = image.height();
    const qsizetype bytesPerRow = image.bytesPerLine();
    // Each cell averages four points instead of all its pixels. At 1920 wide a cell is 60 pixels,
    // so the first column reads x = 18 and x = 42.
    static constexpr double kPoints[4][2] = {{0.3, 0.3}, {0.7, 0.3}, {0.3, 0.7}, {0.7, 0.7}};
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            int sum = 0;
            for (const auto& p : kPoints) {
                const int x = std::min(int((j + p[0]) * w / kColumns), w - 1);
                const int y = std::min(int((i + p[1]) * h / kRows), h - 1);
                const uchar* pixel = base + qsizetype(y) * bytesPerRow + qsizetype(x) * 4;
                // BGRA order puts red at index 2. The weights add up to 10, so white stays 255 and
                // pure green gives 153.
                sum += (3 * pixel[2] + 6 * pixel[1] + pixel[0]) / 10;
            }
            out[std::size_t(i * kColumns + j)] = quint8(sum / 4);
        }
    }
    return out;
}

void MotionMeter::ingest(const QImage& frame)
{
    const SteadyTime now = m_clock.now();
    {
        const std::lock_guard guard(m_lock);
        if (secondsBetween(m_lastSample, now) < kSampleSeconds) return;
    }
    if (frame.isNull() || frame.width() < 1 || frame.height() < 1) return;
    const Cells sample = cells(frame);

    const std::lock_guard guard(m_lock);
    m_lastSample = now;
    if (m_previous.size() == sample.size()) {
        // The base is the previous sample, so a slow fade of 2 levels per sample never counts as
        // motion, however far it goes in the end.
        int changed = 0;
        for (std::size_t k = 0; k < sample.size(); ++k)
            if (std::abs(int(sample[k]) - int(m_previous[k])) >= kChangedLevel) ++changed;
        if (changed >= kMotionCells) m_lastMotion = now;
        m_changedLog.push_back(changed);
        // With 150 samples the median is entry 75 of the sorted counts and p90 is entry 135.
        if (m_changedLog.size() >= kStatisticsSamples) {
            std::vector<int> sorted = m_changedLog;
            std::sort(sorted.begin(), sorted.end());
            Diagnostics::write(QString::asprintf("motion: changed cells median %d, p90 %d, still %.1fs",
                                                 sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10],
                                                 secondsBetween(m_lastMotion, now)));
            m_changedLog.clear();
        }
    } else {
        // The first sample after creation or a reset.
        m_lastMotion = now;
    }
    m_previous.assign(sample.begin(), sample.end());
}

void MotionMeter::reset()
{
    // `m_lastSample` stays, so the 0.2 s spacing also holds across a reset.
    const std::lock_guard guard(m_lock);
    m_previous.clear();
    m_lastMotion = m_clock.now();
}

double MotionMeter::stillSeconds() const
{
    const SteadyTime now = m_clock.now();
    const std::lock_guard guard(m_lock);
    return secondsBetween(m_lastMotion, now);
}

}  // namespace tolveramin
