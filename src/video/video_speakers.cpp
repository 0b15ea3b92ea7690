/*
 * Matches each phrase to a speaker by pitch alone, and makes a new speaker when no known one is
 * close. The pitch is first corrected for octave errors, then gives the gender, and only speakers
 * of that gender are compared. A match pulls the speaker's pitch a little towards the phrase, so
 * the list depends on the order of phrases until it is cleared.
 */
#include "video/video_speakers.h"

#include "core/diagnostics.h"
#include "speech/voice_settings.h"

#include <cmath>

namespace tolveramin {

namespace {
// Compares pitches by ratio, as the ear does, so one limit serves low and high voices: 100 and 122
// Hz are about 0.199 apart, just within kSameSpeaker. Both values must be above zero.
double distance(double a, double b) { return std::abs(std::log(a / b)); }
constexpr double kSameSpeaker = 0.2;
constexpr double kOctave = 0.1;
constexpr double kLowestHz = 50;
constexpr double kFollow = 0.15;
}  // namespace

// Looks at speakers of both genders, because the octave check runs before the gender is known.
bool VideoSpeakers::anyWithin(double hz, double limit) const
{
    return std::any_of(m_speakers.cbegin(), m_speakers.cend(),
                       [&](const Speaker& s) { return distance(s.hz, hz) <= limit; });
}

std::optional<VideoSpeakers::Speaker> VideoSpeakers::speaker(std::optional<float> hz, Gender, const VoiceSettings& settings,
                                                             double duration)
{
    return speaker(hz, settings.voices(), [&settings](Gender g) { return settings.voiceID(g); }, duration);
}

std::optional<VideoSpeakers::Speaker> VideoSpeakers::speaker(std::optional<float> hz, const QList<RemoteVoice>& voices,
                                                             const PreferredVoice& preferred, double duration)
{
    // Drops a missing, non-finite or very low pitch, which also keeps zero and negative values
    // away from the logarithm.
    if (!hz || !std::isfinite(*hz) || *hz <= kLowestHz) return std::nullopt;
    const double f = *hz;
    // A pitch tracker often lands an octave off: a pitch near nobody that is near someone
    // doubled (or halved) belongs to that one.
    double p = f;
    if (!anyWithin(f, kSameSpeaker)) {
        // With a speaker at 200 Hz, a phrase at 105 Hz is far from it, but doubled to 210 it is
        // about 0.05 away, so 210 is used and the gender comes out female, not male.
        if (anyWithin(2 * f, kOctave)) p = 2 * f;
        else if (anyWithin(f / 2, kOctave)) p = f / 2;
    }
    const Gender gender = p < kFemaleFromHz ? Gender::Male : Gender::Female;

    QList<qsizetype> same;
    for (qsizetype i = 0; i < m_speakers.size(); ++i)
        if (m_speakers[i].gender == gender) same.append(i);
    auto nearest = [&](bool withinOnly) -> std::optional<qsizetype> {
        std::optional<qsizetype> best;
        for (const qsizetype i : same) {
            const double d = distance(m_speakers[i].hz, p);
            if (withinOnly && d > kSameSpeaker) continue;
            if (!best || d < distance(m_speakers[*best].hz, p)) best = i;
        }
        return best;
    };

    if (const std::optional<qsizetype> known = nearest(true)) {
        Speaker& s = m_speakers[*known];
        // A speaker at 200 Hz given 210 moves to 201.5. Only pitches of the same gender get here,
        // so the average cannot cross the gender limit.
        s.hz = (1 - kFollow) * s.hz + kFollow * p;
        return s;
    }
    // A phrase too short to begin a speaker, or one whose gender is full, goes to the nearest
    // speaker of that gender at any distance, whose pitch is left alone. With none of that gender
    // there is no answer.
    if (duration < kNewSpeakerSeconds || same.size() >= kPerGender) {
        if (const std::optional<qsizetype> near = nearest(false)) return m_speakers[*near];
        return std::nullopt;
    }

    Speaker created;
    // Speakers are never removed one by one, so the list's size plus one is always a free number.
    created.number = int(m_speakers.size()) + 1;
    created.hz = p;
    created.gender = gender;
    created.voiceID = voiceFor(gender, same, voices, preferred);
    m_speakers.append(created);
    Diagnostics::write(QString::asprintf("video speaker %d: %.0f Hz %s voice %s", created.number, p,
                                         gender == Gender::Female ? "female" : "male",
                                         qUtf8Printable(created.voiceID.value_or(QStringLiteral("default")))));
    return created;
}

std::optional<QString> VideoSpeakers::voiceFor(Gender gender, const QList<qsizetype>& same, const QList<RemoteVoice>& voices,
                                               const PreferredVoice& preferred) const
{
    QStringList candidates;
    for (const RemoteVoice& v : voices) {
        if (v.gender != gender) continue;
        if (v.id.startsWith(QLatin1String("custom_")) || v.id.endsWith(QLatin1String("_child"))
            || v.id.endsWith(QLatin1String("_old")))
            continue;
        const bool taken = std::any_of(same.cbegin(), same.cend(), [&](qsizetype i) { return m_speakers[i].voiceID == v.id; });
        if (!taken) candidates << v.id;
    }
    const std::optional<QString> wanted = preferred ? preferred(gender) : std::nullopt;
    if (same.isEmpty()) {
        // The first speaker of a gender gets the preferred voice even if the list lacks it or the
        // filter above skipped it.
        if (wanted) return wanted;
        return candidates.isEmpty() ? std::nullopt : std::optional(candidates.first());
    }
    // Later speakers pass over the preferred voice while another is free. With no free voice the
    // result is empty, meaning the default voice.
    for (const QString& id : candidates)
        if (!wanted || id != *wanted) return id;
    return candidates.isEmpty() ? std::nullopt : std::optional(candidates.first());
}

}  // namespace tolveramin
