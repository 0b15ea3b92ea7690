#pragma once

#include <mutex>
#include <optional>
#include <vector>

namespace tolveramin {

// Speech and music scores of the game's sound over time, from the sound classifier. Marks are
// kept for 30 s behind the newest one. Written on the pitch worker, read anywhere; one lock
// guards the marks and is never held while calling out. Times are seconds since 2001.
class SpeechPresence {
public:
    struct Mark {
        double time;
        double speech;  // 0 … 1
        double music;   // 0 … 1
    };

    // A classifier result that ended at `now`: it stands for the half second before.
    void record(double now, double speech, double music);
    void clear();

    // The share of marks in [from, to] with speech at least 0.5; none for fewer than 4 marks.
    [[nodiscard]] std::optional<double> speechShare(double from, double to) const;
    // Over the marks in [from − 0.5, to + 0.5]: true when the highest speech score is below 0.2
    // and the mean music score is above 0.5; false without marks.
    [[nodiscard]] bool musicDominates(double from, double to) const;
    // The highest speech score of the marks within `reach` seconds of `time`; none without any.
    [[nodiscard]] std::optional<double> highestSpeechNear(double time, double reach) const;

    [[nodiscard]] std::vector<Mark> marks() const;

private:
    mutable std::mutex m_lock;
    std::vector<Mark> m_marks;  // oldest first
};

}  // namespace tolveramin
