#pragma once

#include "core/clock.h"
#include "core/dub_language.h"
#include "core/gender.h"
#include "localtts/voice_fx.h"
#include "speech/emotion.h"
#include "speech/voice_provider.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolveramin {

// One stage time of a line: "read" and "text" come from the caller, "queued" from the queue,
// "picked" from playback.
struct StageMark {
    QString name;
    SteadyTime at;
    friend bool operator==(const StageMark&, const StageMark&) = default;
};

// Priorities of a line: a larger value is more important.
inline constexpr int kCrowdPriority = 0;     // a passer-by
inline constexpr int kOrdinaryPriority = 1;  // previews, samples, replays
inline constexpr int kHeroPriority = 2;      // a named character

// One line to speak, as the queue holds it.
struct SpeechJob {
    QUuid id;
    QString text;  // shaped for speech; grows when a later part is merged in
    VoiceProvider provider = VoiceProvider::Local;
    std::optional<QString> voiceID;
    std::optional<QString> apiKey;
    float rate = 0.48f;  // 0.48 is the normal pace
    QString elevenModel;
    DubLanguage language = DubLanguage::Russian;
    Emotion emotion = Emotion::Neutral;
    Temperament temperament = Temperament::Neutral;
    bool useEmotion = true;
    QString localQuality;
    QString region;
    std::optional<SteadyTime> deadline;  // by when the line should have been spoken
    QString manner;                      // the character's manner of speaking; may be empty
    std::optional<QString> speaker;
    std::optional<SteadyTime> shownAt;   // when the subtitle appeared on screen
    QList<StageMark> marks;
    float volumeScale = 1.0f;            // 0.3 … 1.0
    int priority = kOrdinaryPriority;
    VoiceFX fx;
};

// What a caller hands to the queue for one line; the unset fields come from the settings.
struct SpeechLine {
    QString text;
    Gender gender = Gender::Unknown;
    std::optional<QString> voiceID;
    Temperament temperament = Temperament::Neutral;
    std::optional<DubLanguage> language;
    std::optional<Emotion> emotion;  // none: read from the text
    std::optional<SteadyTime> deadline;
    std::optional<VoiceProvider> provider;
    double volume = 1.0;
    double speed = 1.0;  // multiplies the rate setting
    int priority = kOrdinaryPriority;
    VoiceFX::Line line = VoiceFX::Line::Normal;
    std::optional<QString> manner;
    std::optional<QString> speaker;
    std::optional<SteadyTime> shownAt;
    QList<StageMark> marks;
};

}  // namespace tolveramin
