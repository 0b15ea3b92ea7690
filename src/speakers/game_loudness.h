#pragma once

#include <mutex>

namespace tolveramin {

// The loudness of the game's sound: a smoothed level in decibels and the time of its last
// update (seconds since 2001-01-01 UTC). Written by the pitch monitor's worker, read anywhere;
// a small lock keeps the pair together.
class GameLoudness {
public:
    struct Reading {
        float db = -100;
        double updated = 0;
    };

    static GameLoudness& shared();

    [[nodiscard]] Reading read() const
    {
        std::lock_guard guard(m_lock);
        return m_reading;
    }
    void write(Reading reading)
    {
        std::lock_guard guard(m_lock);
        m_reading = reading;
    }

private:
    mutable std::mutex m_lock;
    Reading m_reading;
};

}  // namespace tolveramin
