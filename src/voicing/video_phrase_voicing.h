#pragma once

#include "core/clock.h"
#include "core/dub_language.h"
#include "core/gender.h"
#include "core/result.h"
#include "reader/video_phrase.h"
#include "speakers/voice_pitch_monitor.h"
#include "speech/emotion.h"
#include "speech/speech_job.h"
#include "video/video_cue.h"
#include "video/video_speakers.h"
#include "voicing/voicing_services.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class VideoSettings;

// The voicing of video mode's phrases (browser captions, captions read off the picture,
// heard speech): each is admitted or dropped at once, then translated with the recent
// dialogue as context, given a gender and a voice from the pitch of the video's sound, marked
// with an emotion and queued in the speaking engine (merged into the waiting line when it
// continues it), published on the stage, the transcript and the dub's cues, and journalled.
// Phrases are voiced strictly in arrival order: one is translated and queued at a time. Main
// thread; `phrase` returns at once.
class VideoPhraseVoicing {
public:
    using Context = QList<QPair<QString, QString>>;  // (source, dub), oldest first
    using Translate = std::function<QCoro::Task<Result<QString>>(QString text, QString from, DubLanguage to,
                                                                 Gender gender, Context context)>;

    struct Parts {
        VideoSettings* video = nullptr;                 // required
        VideoSpeakers* speakers = nullptr;              // none: no separate voices
        Translate translate;                            // none: every phrase fails to translate
        // The language of a text, none when it cannot be told.
        std::function<std::optional<QString>(const QString&)> detect;
        // The video watch's lasting pause: no phrase is voiced meanwhile.
        std::function<bool()> hardPaused;
        // Origin of the phrase times of this run of video reading.
        std::function<SteadyTime()> startedAt;
        // The pauses of the wait for the speaker's voice. None: event-loop timers.
        std::function<QCoro::Task<void>(double seconds)> sleep;
    };

    static constexpr int kContextPairs = 4;
    static constexpr double kMinBudget = 1.2;
    static constexpr double kVoiceWaitSeconds = 0.5;

    struct Pick {
        Gender gender = Gender::Unknown;
        std::optional<VideoSpeakers::Speaker> speaker;
    };

    VideoPhraseVoicing(VoicingServices services, Parts parts);
    ~VideoPhraseVoicing();

    void phrase(const VideoPhrase& phrase);
    // Video reading starts: the context, the previous gender and the cues are forgotten.
    void reset();
    // The waiting phrases and the one in hand end unvoiced.
    void cancel();

    [[nodiscard]] const Context& context() const { return m_context; }
    [[nodiscard]] const QList<VideoCue>& cues() const { return m_cues; }
    [[nodiscard]] std::optional<Gender> lastGender() const { return m_lastGender; }
    [[nodiscard]] bool busy() const { return m_draining; }

    // The emotion of a translated line: its marks, moved by the first cue word found.
    [[nodiscard]] static Emotion emotion(const QString& translation);
    // Seconds the voiced phrase may take.
    [[nodiscard]] static double budgetSeconds(double duration);
    // The gender by pitch of a phrase when voices are not kept apart.
    [[nodiscard]] static Gender genderByPitch(std::optional<float> hz, std::optional<Gender> previous, bool continues,
                                              Gender fallback);
    // The line handed to the speaking engine: it merges only into a waiting line that does
    // not end a sentence.
    [[nodiscard]] static SpeechLine speechLine(const QString& translation, Gender gender,
                                               const std::optional<QString>& voiceID, VoiceProvider provider,
                                               DubLanguage language, Emotion emotion, SteadyTime deadline);

private:
    struct Waiting {
        VideoPhrase phrase;
        QString from;
        DubLanguage to = DubLanguage::Russian;
        SteadyTime startDate;
        std::optional<Pick> pick;  // the speech method picks on arrival
    };

    QCoro::Task<void> drain();
    QCoro::Task<void> voice(Waiting waiting, quint64 generation);
    [[nodiscard]] Pick pickVoice(const VideoPhrase& phrase, SteadyTime startDate, bool fromSubtitles);
    [[nodiscard]] VoicePitchMonitor::Estimate estimate(SteadyTime from, SteadyTime to) const;
    [[nodiscard]] bool speechMethod() const;
    [[nodiscard]] const Clock& clock() const { return m_services.clockRef(); }

    VoicingServices m_services;
    Parts m_parts;
    std::deque<Waiting> m_waiting;
    bool m_draining = false;
    quint64 m_generation = 0;
    Context m_context;
    std::optional<Gender> m_lastGender;
    QList<VideoCue> m_cues;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
