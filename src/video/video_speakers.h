#pragma once

#include "core/gender.h"
#include "speech/remote_voice.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

class VoiceSettings;

// The speakers of a video told apart by the pitch of their voice alone: each gets a number, a
// gender from its pitch and a voice of its own from the voice list. At most three speakers of
// a gender are made; later voices of that gender go to the nearest of them. A speaker's pitch
// follows the phrases given to it slowly. Main thread.
class VideoSpeakers {
public:
    struct Speaker {
        int number = 0;  // 1 for the first since the list was emptied
        double hz = 0;
        Gender gender = Gender::Male;
        std::optional<QString> voiceID;  // none: the default voice of its gender
        friend bool operator==(const Speaker&, const Speaker&) = default;
    };
    // The voice the settings choose for a gender with the current provider.
    using PreferredVoice = std::function<std::optional<QString>(Gender)>;

    static constexpr double kFemaleFromHz = 162;
    static constexpr int kPerGender = 3;
    static constexpr double kNewSpeakerSeconds = 0.9;

    // The speaker of a phrase of `duration` seconds at `hz`, or none (no pitch, or too short to
    // begin a speaker). `gender` is not used: the gender follows from the pitch.
    std::optional<Speaker> speaker(std::optional<float> hz, Gender gender, const VoiceSettings& settings,
                                   double duration);
    std::optional<Speaker> speaker(std::optional<float> hz, const QList<RemoteVoice>& voices,
                                   const PreferredVoice& preferred, double duration);

    [[nodiscard]] const QList<Speaker>& speakers() const { return m_speakers; }
    // Video reading starts again.
    void clear() { m_speakers.clear(); }

private:
    [[nodiscard]] bool anyWithin(double hz, double distance) const;
    std::optional<QString> voiceFor(Gender gender, const QList<qsizetype>& sameGender,
                                    const QList<RemoteVoice>& voices, const PreferredVoice& preferred) const;

    QList<Speaker> m_speakers;
};

}  // namespace tolveramin
