#include "reader/game_loudness.h"

namespace tolveramin {

GameLoudness& GameLoudness::shared()
{
    static GameLoudness instance;
    return instance;
}

void GameLoudness::record(const BlockEnergy& block, double sampleRate, SteadyTime now)
{
    if (block.samples == 0) return;
    // One writer at a time in practice (the tap or the pitch monitor); a lost update between
    // the two only delays the smoothing by one block.
    m_db.store(smoothedLoudness(db(), block, sampleRate), std::memory_order_relaxed);
    m_updated.store(now.time_since_epoch().count(), std::memory_order_relaxed);
}

void GameLoudness::reset()
{
    m_db.store(kInitialDb, std::memory_order_relaxed);
    m_updated.store(kDistantPast.time_since_epoch().count(), std::memory_order_relaxed);
}

}  // namespace tolveramin
