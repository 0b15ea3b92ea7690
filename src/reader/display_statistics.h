#pragma once

#include "core/clock.h"

#include <QtGlobal>

#include <deque>
#include <optional>

namespace tolveramin {

class LineAssemblyContext;

// How long subtitles stay on screen per character, and how long the game's own voice spoke
// per character, over the last 30 subtitles each. Gives every line the time by which its
// speech should be over. Kept for the reader's whole life. Main thread.
class DisplayStatistics {
public:
    static constexpr std::size_t kKeep = 30;

    explicit DisplayStatistics(const LineAssemblyContext& context);

    // A subtitle of `chars` characters, first read at `shownSince`, stayed `seconds` on
    // screen. Samples outside plausible bounds are dropped.
    void record(double seconds, qsizetype chars, std::optional<SteadyTime> shownSince);

    // Seconds a subtitle of `chars` characters is expected to stay on screen: the median
    // seconds per character (0.072 while fewer than 3 samples are known) times `chars`, at
    // least 1.6, plus 0.5.
    [[nodiscard]] double expectedShowTime(qsizetype chars) const;

    [[nodiscard]] const std::deque<double>& shownSecondsPerChar() const { return m_shown; }
    [[nodiscard]] const std::deque<double>& originalSecondsPerChar() const { return m_original; }

private:
    const LineAssemblyContext& m_context;
    std::deque<double> m_shown;
    std::deque<double> m_original;
};

}  // namespace tolveramin
