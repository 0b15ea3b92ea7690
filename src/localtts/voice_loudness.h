#pragma once

#include <QString>

#include <mutex>

namespace tolveramin {

class UserDefaults;

// The speaking level of each voice, so that later lines of a loud or quiet voice are levelled
// towards −21 dBFS (at most 6 dB either way). Kept under "voiceLoudness" in user defaults: a
// dictionary from voice key ("qwen/male_deep") to the smoothed level in dBFS.
//
// Callable from any thread: one lock serialises the read-modify-write of the setting.
class VoiceLoudness {
public:
    explicit VoiceLoudness(UserDefaults& defaults);

    // The levelling gain in dB for the voice; 0 for an empty key or an unknown voice.
    [[nodiscard]] float gain(const QString& voiceKey) const;
    // Folds one line's level into the voice's: the first level is kept as it is, later ones
    // move it by 30 %. Ignored for an empty key, a level that is not finite, or −60 dB and below.
    void update(const QString& voiceKey, double db);

    static constexpr double kTargetDb = -21.0;
    static constexpr double kMaxCorrectionDb = 6.0;

private:
    UserDefaults& m_defaults;
    mutable std::mutex m_lock;
};

}  // namespace tolveramin
