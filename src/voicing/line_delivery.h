#pragma once

#include "core/clock.h"
#include "core/dub_language.h"
#include "core/gender.h"
#include "localtts/voice_fx.h"
#include "reader/name_ink.h"
#include "voicing/voicing_services.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolveramin {

class CharacterBudget;
class CrowdVoices;
class SpeakerResolver;
class VoiceChoice;

// One subtitle line whose speaker is known, on its way to speech.
struct DeliveryRequest {
    QString line;                          // without the speaker label; the transcript's source
    std::optional<SteadyTime> readAt;
    std::optional<QString> speaker;
    std::optional<QString> role;
    Gender gender = Gender::Unknown;
    QStringList context;                   // up to three earlier lines, oldest first
    std::optional<double> energy;          // loudness of the game's own phrase
    std::optional<SteadyTime> deadline;
    VoiceFX::Line filter = VoiceFX::Line::Normal;
    std::optional<InkColour> ink;
    std::optional<std::vector<float>> print;
    std::optional<SteadyTime> shownAt;
};

// Turns one line into speech. First its text: the user's per-game fix; or for Russian dubbing a
// repair (cloud, else offline spelling) and, when the line is too long for the game's phrase, a
// shortening; or a translation (English subtitles, Russian into Ukrainian, Spanish or
// Portuguese). Then its voicing: the stage, the transcript, one job for the speaking engine with
// its voice, emotion, priority, manner and stage times, a journal line and the working status.
// After every wait it goes on only while reading runs. Main thread; one delivery at a time.
class LineDelivery {
public:
    static constexpr double kCloudPauseSeconds = 60;

    LineDelivery(const VoicingServices& services, SpeakerResolver& resolver, CrowdVoices& crowd,
                 VoiceChoice& voices, const CharacterBudget& budget);

    // Never fails towards the caller.
    QCoro::Task<void> deliver(DeliveryRequest request);

    [[nodiscard]] SteadyTime cloudFixPausedUntil() const { return m_cloudFixPausedUntil; }

    // The names the repair and the translation must keep: speakers read in this run and the
    // library's characters.
    [[nodiscard]] QSet<QString> heroNames() const;
    // 0 for a passer-by heard only once, 1 for a line nobody in particular speaks or a role
    // heard again, 2 for a named character.
    [[nodiscard]] int priority(const DeliveryRequest& request) const;

private:
    struct Spoken {
        QString text;
        std::optional<QString> engine;
        // Put into another language rather than repaired in its own.
        bool translation = false;
    };
    QCoro::Task<std::optional<Spoken>> textFor(const DeliveryRequest& request, DubLanguage language);
    QCoro::Task<std::optional<Spoken>> fromEnglish(const DeliveryRequest& request, DubLanguage language);
    void voice(const DeliveryRequest& request, const Spoken& spoken, DubLanguage language, SteadyTime start);

    const VoicingServices& m_services;
    SpeakerResolver& m_resolver;
    CrowdVoices& m_crowd;
    VoiceChoice& m_voices;
    const CharacterBudget& m_budget;
    SteadyTime m_cloudFixPausedUntil = kDistantPast;
};

}  // namespace tolveramin
