#pragma once

#include "core/clock.h"
#include "speech/speech_job.h"
#include "speech/speech_settings.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tolveramin {

// The waiting lines of the speaking engine and the rules that order, join, drop and pace
// them. It holds the queue's state (waiting jobs, the line being played, the learned speaking
// rate) and decides; the engine acts on the decisions (fading a line out, preparing ahead).
//
// Main thread only. Times come from the clock; log lines go to `log`.
class SpeechQueue {
public:
    using Log = std::function<void(const QString&)>;
    SpeechQueue(const Clock& clock, Log log);

    QList<SpeechJob> pending;            // first to be spoken first
    std::optional<SpeechJob> current;    // the line being played
    std::optional<SteadyTime> currentStart;  // the most recent start of sound; never cleared
    int currentChars = 0;                // characters of the line that last started sounding
    double localCharsPerSecond = 14.0;   // a local voice at model speed 1; learned in playback

    // ---- text of split subtitles ----
    // A text that does not end a sentence (an ellipsis counts as not ending it).
    [[nodiscard]] static bool isUnfinished(const QString& text);
    // The first part and its continuation as one text: trailing dots and dashes of the first
    // part become a comma, leading dots of the second part go.
    [[nodiscard]] static QString join(const QString& a, const QString& b);

    // ---- making a job ----
    // The emotion of a line that came without one: its marks, adjusted by its first cue word.
    [[nodiscard]] static Emotion emotionOf(const QString& text);
    // Stereo position of a speaker: one of five places, the same for the same name in any case.
    [[nodiscard]] static float pan(const std::optional<QString>& speaker);
    // 1 … 3 from the speed-up setting.
    [[nodiscard]] static double speedFactor(double speedUp);
    [[nodiscard]] static VoiceFX effects(const SpeechSettings& settings, VoiceFX::Line line,
                                         const std::optional<QString>& speaker);

    struct Resolved {
        VoiceProvider provider;
        std::optional<QString> voiceID;
        DubLanguage language;
    };
    [[nodiscard]] static Resolved resolve(const SpeechLine& line, const SpeechSettings& settings);
    [[nodiscard]] SpeechJob makeJob(const SpeechLine& line, const QString& shaped, const Resolved& resolved,
                                    const SpeechSettings& settings, QList<StageMark> marks) const;

    // Merges the line into the last waiting job when it is the next part of the same speech
    // and the joined text stays within 400 characters; a job that is being prepared ahead
    // (`isPrefetched`) is never changed. True when merged (and logged).
    bool tryMerge(const SpeechLine& line, const QString& shaped, const Resolved& resolved,
                  const SpeechSettings& settings, const std::function<bool(const QUuid&)>& isPrefetched);

    // Orders the queue after an append and drops what must go. True when the crowd line being
    // played should fade out for the hero line just queued.
    [[nodiscard]] bool arrange();
    // True (and logged) when the line being played is so late that it should fade out.
    [[nodiscard]] bool isCurrentStale() const;

    // ---- pacing ----
    [[nodiscard]] double backlogSeconds(double speedUp) const;
    [[nodiscard]] double lagSeconds() const;
    [[nodiscard]] double backlogBoost() const;
    // Speed of a job against a voice at its normal pace, 0.7 … 4.5.
    [[nodiscard]] double localSpeed(const SpeechJob& job) const;
    struct Tempo {
        double model;  // speed asked of the voice model
        VoiceFX fx;    // with the player's time-stretch, style and voice key
    };
    [[nodiscard]] Tempo localTempo(const SpeechJob& job, std::optional<bool> styleVoices,
                                   const QString& ruEngine) const;
    // The local engine's name for a job's language: the Russian engine setting, "zonos" for
    // Spanish and Portuguese, `ukrainian` for Ukrainian.
    [[nodiscard]] static QString engineName(DubLanguage language, const QString& ruEngine,
                                            const QString& ukrainian);

    [[nodiscard]] static int characters(const QString& text);
    [[nodiscard]] static QString prefix(const QString& text, int characters);

private:
    [[nodiscard]] double secondsSince(SteadyTime t) const;

    const Clock& m_clock;
    Log m_log;
};

}  // namespace tolveramin
