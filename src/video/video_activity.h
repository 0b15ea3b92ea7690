#pragma once

#include "core/clock.h"

#include <mutex>
#include <span>

namespace tolveramin {

// When the video's sound was last loud: the video watch tells a paused video from a still
// picture by it. `ingest` runs on the sound's worker thread, the rest anywhere; the date is
// kept under a lock.
class VideoActivity {
public:
    // A block whose root mean square exceeds this is loud.
    static constexpr double kLoudRMS = 0.003;

    explicit VideoActivity(const Clock& clock = Clock::system()) : m_clock(clock) {}

    // Marks the block's arrival as loud when it is; an empty block changes nothing.
    void ingest(std::span<const float> samples);
    [[nodiscard]] SteadyTime lastLoud() const;
    void setLastLoud(SteadyTime at);

private:
    const Clock& m_clock;
    mutable std::mutex m_lock;
    SteadyTime m_lastLoud = kDistantPast;
};

}  // namespace tolveramin
