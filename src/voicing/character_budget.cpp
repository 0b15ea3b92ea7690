/*
 * Works out whether a line has to be shortened, and to what length, by turning the remaining time
 * into a number of characters. fitBudget gathers the live values from the settings, hub and speech
 * services, gets the phrase's length from phraseSeconds and passes everything to budget. Those two
 * are static and depend only on their arguments.
 */
#include "voicing/character_budget.h"

#include "core/text.h"
#include "speech/voice_settings.h"
#include "voicing/voicing_hub.h"
#include "voicing/voicing_speech.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {
// The speaking queue's starting rate when no speaking engine is there to ask.
constexpr double kDefaultCharsPerSecond = 14.0;
}

// Uses the median seconds per character, so one odd measurement hardly matters; below three it
// falls back on the show time. With 40 characters and {0.05, 0.2, 0.06} the result is 40 * 0.06 =
// 2.4 s. The vector is a copy, so sorting leaves the caller's order alone.
double CharacterBudget::phraseSeconds(qsizetype chars, std::vector<double> original, double expectedShowTime)
{
    if (original.size() < 3) return expectedShowTime - 0.5;
    std::sort(original.begin(), original.end());
    return double(chars) * original[original.size() / 2];
}

std::optional<int> CharacterBudget::budget(const Inputs& in)
{
    // Speed-up 0.5 doubles the rate, and 1 or more triples it.
    const double rate = in.speedUp > 0 ? 1 + 2 * std::min(in.speedUp, 1.0) : 1.0;
    const double fits = (in.phraseSeconds + kGraceSeconds - in.elapsedSeconds - in.backlogSeconds)
        * in.charsPerSecond * rate;
    // A measured rate or time that is infinite or not a number says nothing about the line.
    if (!std::isfinite(fits) || !std::isfinite(rate)) return std::nullopt;
    const double n = double(in.chars);
    const double floorShare = std::trunc(n * 0.6);
    const double fitted = std::trunc(fits);
    // For 100 characters, a 4 s phrase, nothing elapsed or queued, 14 characters a second and no
    // speed-up, 4.8 * 14 fits 67, which is returned. If the time has already run out, fits is
    // negative and the floor of 60 wins.
    const double result = std::max(floorShare, fitted);
    if (result < std::trunc(n * 0.9)) return int(result);
    return std::nullopt;
}

std::optional<int> CharacterBudget::fitBudget(const QString& text, std::optional<SteadyTime> shownAt) const
{
    if (!m_services.settings->dubFit()) return std::nullopt;
    const qsizetype n = text::graphemeCount(text);
    if (n <= kShortLine) return std::nullopt;
    const VoicingHub& hub = *m_services.hub;
    Inputs in;
    in.chars = n;
    in.phraseSeconds = phraseSeconds(n, hub.originalSecondsPerChar(), hub.expectedShowTime(n));
    in.elapsedSeconds = shownAt ? secondsBetween(*shownAt, m_services.clockRef().now()) : 0.0;
    in.backlogSeconds = m_services.speech ? m_services.speech->backlogSeconds() : 0.0;
    in.charsPerSecond = m_services.speech ? m_services.speech->localCharsPerSecond() : kDefaultCharsPerSecond;
    in.speedUp = m_services.settings->speedUp();
    return budget(in);
}

}  // namespace tolveramin
