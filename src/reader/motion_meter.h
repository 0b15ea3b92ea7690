#pragma once

#include "core/clock.h"

#include <QImage>

#include <array>
#include <mutex>
#include <vector>

namespace tolveramin {

// Tells how long the captured picture has been still: at most five samples a second of a
// 32 × 18 grid of cell brightnesses; two cells that changed by 13 or more are motion, a
// single flickering one is not. One per live preview.
//
// `ingest` is called on the live preview's thread; `reset` and `stillSeconds` from any
// thread. One lock guards the state; the cells are computed outside it.
class MotionMeter {
public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = 18;
    static constexpr double kSampleSeconds = 0.2;
    static constexpr int kChangedLevel = 13;
    static constexpr int kMotionCells = 2;
    static constexpr std::size_t kStatisticsSamples = 150;

    explicit MotionMeter(Clock& clock);

    // One frame of 32-bit BGRA pixels (QImage::Format_RGB32/ARGB32); other formats are read
    // after a conversion, a null image is skipped.
    void ingest(const QImage& frame);
    void reset();
    [[nodiscard]] double stillSeconds() const;

    using Cells = std::array<quint8, kColumns * kRows>;
    [[nodiscard]] static Cells cells(const QImage& frame);

private:
    Clock& m_clock;
    mutable std::mutex m_lock;
    std::vector<quint8> m_previous;  // empty, or the last sample's cells
    SteadyTime m_lastMotion;
    SteadyTime m_lastSample = kDistantPast;
    std::vector<int> m_changedLog;
};

}  // namespace tolveramin
