#pragma once

#include "core/clock.h"
#include "reader/ducking_dsp.h"

#include <atomic>

namespace tolveramin {

// The smoothed loudness of the captured application's sound, in dB (−60 until the first
// block). Written by the ducker's audio thread and by the pitch monitor's capture; read by
// the voice player for its scene gain while the value is fresh. Every access is a single
// atomic load or store, so any thread may use it without a lock.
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

    // Folds one block into the smoothed value. Lock-free; callable on an audio thread.
    void record(const BlockEnergy& block, double sampleRate, SteadyTime now);

    // Back to the initial value (tests, and a new capture).
    void reset();

private:
    std::atomic<float> m_db{kInitialDb};
    std::atomic<SteadyTime::rep> m_updated{kDistantPast.time_since_epoch().count()};
};

}  // namespace tolveramin
