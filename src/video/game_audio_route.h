#pragma once

#include "core/clock.h"

#include <mutex>
#include <span>
#include <vector>

namespace tolveramin {

// The last 20 s of the game's sound at 16 kHz, kept from whichever source has it: the
// ducker's samples always, the pitch monitor's own stream only while the ducker delivers
// none (`tap` off), so the sound is never kept twice. Any thread: every field is under one
// lock, held only for a copy.
class GameAudioRoute {
public:
    static constexpr double kRate = 16000;
    static constexpr std::size_t kRingSamples = 320000;  // 20 s

    explicit GameAudioRoute(Clock& clock = Clock::system()) : m_clock(clock) {}

    // True while the game-audio ducker delivers samples.
    void setTap(bool tap);
    [[nodiscard]] bool tap() const;

    // A block of mono samples at `rate`, from the ducker: always kept.
    void record(std::span<const float> samples, double rate);
    // The same from the pitch monitor's stream: kept only while the ducker delivers none.
    void recordUnlessTapped(std::span<const float> samples, double rate);

    [[nodiscard]] std::vector<float> ring() const;
    // When the last block was kept; the distant past before the first.
    [[nodiscard]] SteadyTime ringEnd() const;

private:
    void recordLocked(std::span<const float> samples, double rate);
    void keep(float sample);

    Clock& m_clock;
    mutable std::mutex m_lock;
    bool m_tap = false;
    std::vector<float> m_ring;      // circular once full; m_next is the oldest sample then
    std::size_t m_next = 0;
    SteadyTime m_ringEnd = kDistantPast;
};

}  // namespace tolveramin
