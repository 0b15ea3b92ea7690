/*
 * Resamples incoming blocks to 16 kHz by linear interpolation and keeps them in a ring that
 * overwrites its oldest samples. Both recording entry points take the lock and then share one
 * unlocked worker, because a std::mutex can't be locked again by the thread that holds it. Readers
 * get a copy put back into time order.
 */
#include "video/game_audio_route.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

void GameAudioRoute::setTap(bool tap)
{
    const std::lock_guard lock(m_lock);
    m_tap = tap;
}

bool GameAudioRoute::tap() const
{
    const std::lock_guard lock(m_lock);
    return m_tap;
}

void GameAudioRoute::record(std::span<const float> samples, double rate)
{
    const std::lock_guard lock(m_lock);
    recordLocked(samples, rate);
}

// The flag is tested and the block stored under one lock, so setTap(true) can't fall between the
// two.
void GameAudioRoute::recordUnlessTapped(std::span<const float> samples, double rate)
{
    const std::lock_guard lock(m_lock);
    if (!m_tap) recordLocked(samples, rate);
}

void GameAudioRoute::recordLocked(std::span<const float> samples, double rate)
{
    if (samples.empty() || !(rate > 0) || !std::isfinite(rate)) return;
    // Straight-line steps between neighbours: enough for a keeper of speech-band sound.
    const double step = rate / kRate;
    // 480 samples at 48000 Hz give step 3 and count 160.
    const auto count = static_cast<std::size_t>(double(samples.size()) / step);
    for (std::size_t i = 0; i < count; ++i) {
        const double p = step * double(i);
        const auto j = std::min(static_cast<std::size_t>(p), samples.size() - 1);
        const double f = p - double(j);
        keep(j + 1 < samples.size() ? float((1 - f) * samples[j] + f * samples[j + 1]) : samples[j]);
    }
    m_ringEnd = m_clock.now();
}

// The oldest samples give way once 20 s are kept.
void GameAudioRoute::keep(float sample)
{
    if (m_ring.size() < kRingSamples) {
        m_ring.push_back(sample);
        return;
    }
    m_ring[m_next] = sample;
    m_next = (m_next + 1) % kRingSamples;
}

std::vector<float> GameAudioRoute::ring() const
{
    const std::lock_guard lock(m_lock);
    // Until the ring is full m_next stays 0, so this copies everything and the insert below adds
    // nothing.
    std::vector<float> out(m_ring.begin() + std::ptrdiff_t(m_next), m_ring.end());
    out.insert(out.end(), m_ring.begin(), m_ring.begin() + std::ptrdiff_t(m_next));
    return out;
}

SteadyTime GameAudioRoute::ringEnd() const
{
    const std::lock_guard lock(m_lock);
    return m_ringEnd;
}

}  // namespace tolveramin
