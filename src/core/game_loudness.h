#pragma once

#include "core/clock.h"

#include <atomic>

namespace tolveramin {

// The one record of the captured game sound's smoothed loudness in dB (−60 until the first
// block) and when it was last written. Written by the game-audio tap and by the pitch
// monitor's worker, read by the voice player for its scene gain while the value is fresh.
// Every access is a single atomic load or store, so any thread, an audio thread too, may
// use it without a lock; readers need only the latest pair.
class GameLoudness {
public:
    static constexpr float kInitialDb = -60.0f;
    // How long a value counts as the game's current loudness.
    static constexpr double kFreshSeconds = 1.5;

    [[nodiscard]] static GameLoudness& shared();

    [[nodiscard]] float db() const { return m_db.load(std::memory_order_relaxed); }
    // When the value was last written; the distant past before the first block.
    [[nodiscard]] SteadyTime updated() const
    {
        return SteadyTime(SteadyTime::duration(m_updated.load(std::memory_order_relaxed)));
    }
    [[nodiscard]] bool isFresh(SteadyTime now) const { return secondsBetween(updated(), now) < kFreshSeconds; }

    void store(float db, SteadyTime at)
    {
        m_db.store(db, std::memory_order_relaxed);
        m_updated.store(at.time_since_epoch().count(), std::memory_order_relaxed);
    }
    // Back to the initial value (tests, and a new capture).
    void reset() { store(kInitialDb, kDistantPast); }

private:
    std::atomic<float> m_db{kInitialDb};
    std::atomic<SteadyTime::rep> m_updated{kDistantPast.time_since_epoch().count()};
};

}  // namespace tolveramin
