/*
 * Learns the pace of the dialogue from finished subtitles and predicts how long the next one will
 * stay. record() filters each sample and keeps recent values in two bounded queues;
 * expectedShowTime() reads only the one for display time.
 */
#include "reader/display_statistics.h"

#include "core/diagnostics.h"
#include "reader/line_assembly_context.h"

#include <algorithm>
#include <vector>

namespace tolveramin {

namespace {

void keepLast(std::deque<double>& values, double value)
{
    values.push_back(value);
    while (values.size() > DisplayStatistics::kKeep) values.pop_front();
}

}  // namespace

DisplayStatistics::DisplayStatistics(const LineAssemblyContext& context) : m_context(context) {}

void DisplayStatistics::record(double seconds, qsizetype chars,
                               std::optional<SteadyTime> shownSince)
{
    // Short lines and odd durations (a subtitle left on screen during a menu, a flicker)
    // would pull the median away from how the game paces its dialogue.
    if (chars <= 7 || seconds < 0.8 || seconds > 15) return;
    const double perChar = seconds / double(chars);
    if (perChar < 0.03 || perChar > 0.3) return;
    keepLast(m_shown, perChar);
    Diagnostics::write(QStringLiteral("subtitle shown %1s for %2 chars (%3 s/char)")
                           .arg(seconds, 0, 'f', 1)
                           .arg(chars)
                           .arg(perChar, 0, 'f', 3));

    // The display sample is already stored, so missing audio costs only the speech sample.
    if (!m_context.useAudioDetection() || !shownSince) return;
    const SpeechShare heard =
        m_context.speechShare(*shownSince, *shownSince + fromSeconds(seconds));
    if (!heard.share || heard.musicDominated || *heard.share < 0.25) return;
    // Four seconds on screen with a speech share of 0.5 count as 2 seconds spoken; over 20
    // characters that is 0.1 per character.
    const double spoken = seconds * *heard.share;
    const double spokenPerChar = spoken / double(chars);
    if (spokenPerChar < 0.03 || spokenPerChar > 0.2) return;
    keepLast(m_original, spokenPerChar);
    Diagnostics::write(QStringLiteral("original speech %1s of %2s (%3 s/char)")
                           .arg(spoken, 0, 'f', 1)
                           .arg(seconds, 0, 'f', 1)
                           .arg(spokenPerChar, 0, 'f', 3));
}

double DisplayStatistics::expectedShowTime(qsizetype chars) const
{
    double perChar = 0.072;
    if (m_shown.size() >= 3) {
        // Works on a copy because nth_element reorders its input, and the queue must stay oldest
        // first for dropping.
        std::vector<double> sorted(m_shown.begin(), m_shown.end());
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        perChar = sorted[sorted.size() / 2];
    }
    // At 0.072 per character, 10 characters give the minimum, 2.1 seconds in all, and 40 give
    // 3.38.
    return std::max(perChar * double(chars), 1.6) + 0.5;
}

}  // namespace tolveramin
