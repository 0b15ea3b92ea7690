#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tolveramin {

// Tells speech from music in 16 kHz mono sound with our own spectral heuristics; no model.
//
// The sound is judged in windows of 0.975 s that overlap by half (a result about every 0.49 s).
// Each window is cut into 32 ms sub-frames, and four measures are taken over them:
//  - the low-energy share: sub-frames quieter than half the window's mean level. Speech pauses
//    between syllables and words (a third or more of its sub-frames); music rarely does.
//  - the level modulation: the spread of the sub-frames' levels in dB. Syllables make speech
//    rise and fall by 10 dB and more; held notes do not.
//  - the tonality: 1 − spectral flatness. Music's held partials give clear peaks; noise gives
//    none; voiced speech lies between.
//  - the voice-band share: energy between 250 and 4000 Hz against all energy above 60 Hz.
// A silent window (mean RMS under 0.003) scores 0 for both.
//
// One thread at a time (the pitch worker).
class SoundClassifier {
public:
    static constexpr std::size_t kWindow = 15600;  // 0.975 s at 16 kHz
    static constexpr std::size_t kHop = kWindow / 2;

    struct Scores {
        double speech = 0;  // 0 … 1
        double music = 0;   // 0 … 1
    };

    // Appends samples; gives the scores of every window completed by them, oldest first.
    std::vector<Scores> feed(std::span<const float> samples);
    // The scores of one window of any length of at least one sub-frame.
    [[nodiscard]] static Scores classify(std::span<const float> window);

private:
    std::vector<float> m_pending;
};

}  // namespace tolveramin
