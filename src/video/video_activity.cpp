/*
 * Stamps the clock's time whenever a sound block's root mean square exceeds the threshold, and
 * shares that time between threads under one lock.
 */
#include "video/video_activity.h"

#include <cmath>

namespace tolveramin {

void VideoActivity::ingest(std::span<const float> samples)
{
    // Also keeps the division below from a zero count.
    if (samples.empty()) return;
    double sum = 0;
    for (const float s : samples) sum += double(s) * double(s);
    if (std::sqrt(sum / double(samples.size())) <= kLoudRMS) return;
    setLastLoud(m_clock.now());
}

SteadyTime VideoActivity::lastLoud() const
{
    const std::lock_guard lock(m_lock);
    return m_lastLoud;
}

void VideoActivity::setLastLoud(SteadyTime at)
{
    const std::lock_guard lock(m_lock);
    m_lastLoud = at;
}

}  // namespace tolveramin
