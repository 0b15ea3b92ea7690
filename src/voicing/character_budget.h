#pragma once

#include "core/clock.h"
#include "voicing/voicing_services.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolveramin {

// How many characters a long Russian line may keep so that its speech ends with the game's own
// phrase: the time the game speaks it (measured, else estimated from how long subtitles stay on
// screen), plus a short grace, less the time already gone and the speech still queued, at the
// local engine's speaking rate and the user's speed-up. Never below 60 % of the line; none when
// 90 % of it fits anyway, when fitting is off, or for lines of 34 characters or fewer. Main thread.
class CharacterBudget {
public:
    static constexpr qsizetype kShortLine = 34;
    static constexpr double kGraceSeconds = 0.8;

    struct Inputs {
        qsizetype chars = 0;
        double phraseSeconds = 0;  // how long the game's own phrase lasts
        double elapsedSeconds = 0;
        double backlogSeconds = 0;
        double charsPerSecond = 0;
        double speedUp = 0;
    };

    explicit CharacterBudget(const VoicingServices& services) : m_services(services) {}

    [[nodiscard]] std::optional<int> fitBudget(const QString& text, std::optional<SteadyTime> shownAt) const;

    // The game phrase's duration for a line of `chars` characters.
    [[nodiscard]] static double phraseSeconds(qsizetype chars, std::vector<double> originalSecondsPerChar,
                                              double expectedShowTime);
    // The rule itself; none for any input that is not a finite number.
    [[nodiscard]] static std::optional<int> budget(const Inputs& inputs);

private:
    const VoicingServices& m_services;
};

}  // namespace tolveramin
