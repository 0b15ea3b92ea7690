/*
 * Keeps a short history of classifier scores and answers questions about a stretch of it. `record`
 * appends a mark and drops old ones, and the queries scan the list under the same lock. They
 * report too little data apart from a low score, through an empty optional or, in
 * `musicDominates`, through false.
 */
#include "speakers/speech_presence.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

void SpeechPresence::record(double now, double speech, double music)
{
    // The mark is set back to about the middle of the 0.975 s window it was computed from.
    const Mark mark{now - 0.5, speech, music};
    std::lock_guard guard(m_lock);
    m_marks.push_back(mark);
    std::erase_if(m_marks, [&](const Mark& m) { return mark.time - m.time > 30.0; });
}

void SpeechPresence::clear()
{
    std::lock_guard guard(m_lock);
    m_marks.clear();
}

std::vector<SpeechPresence::Mark> SpeechPresence::marks() const
{
    std::lock_guard guard(m_lock);
    return m_marks;
}

std::optional<double> SpeechPresence::speechShare(double from, double to) const
{
    std::lock_guard guard(m_lock);
    int count = 0, speech = 0;
    for (const Mark& m : m_marks) {
        if (m.time < from || m.time > to) continue;
        ++count;
        if (m.speech >= 0.5) ++speech;
    }
    // With five marks, two of them speech, the share is 0.4; three marks give no answer.
    if (count < 4) return std::nullopt;
    return static_cast<double>(speech) / count;
}

bool SpeechPresence::musicDominates(double from, double to) const
{
    std::lock_guard guard(m_lock);
    int count = 0;
    double highestSpeech = 0, musicSum = 0;
    for (const Mark& m : m_marks) {
        if (m.time < from - 0.5 || m.time > to + 0.5) continue;
        highestSpeech = count == 0 ? m.speech : std::max(highestSpeech, m.speech);
        musicSum += m.music;
        ++count;
    }
    if (count == 0) return false;
    // The highest score is used, not the mean, so one mark with speech of 0.2 or more rules music
    // out.
    return highestSpeech < 0.2 && musicSum / count > 0.5;
}

std::optional<double> SpeechPresence::highestSpeechNear(double time, double reach) const
{
    std::lock_guard guard(m_lock);
    std::optional<double> highest;
    for (const Mark& m : m_marks)
        if (std::abs(m.time - time) <= reach) highest = highest ? std::max(*highest, m.speech) : m.speech;
    return highest;
}

}  // namespace tolveramin
