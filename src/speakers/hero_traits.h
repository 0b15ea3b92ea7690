#pragma once

#include "core/gender.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolveramin {

// What was heard of one hero in this run of the program: how many lines, how many exclaimed,
// asked or shouted, how long they were, and the pitch of the game's voice under them. Turned
// into a target pitch and an English description for designing the hero's voice. Plain value;
// never stored.
struct HeroTraits {
    std::vector<double> hz;  // accepted pitch samples, in the order added
    qint64 lines = 0;
    qint64 exclaims = 0;
    qint64 questions = 0;
    qint64 shouts = 0;       // lines of 4 or more letters, all capitals
    qint64 chars = 0;        // user-perceived characters of all lines

    // Counts the line; keeps the pitch when it lies strictly between 60 and 320 Hz.
    void add(const QString& line, std::optional<double> pitch);
    // The upper median of 3 or more samples; none with fewer.
    [[nodiscard]] std::optional<double> medianHz() const;
    // The median (else 205 Hz for a woman, 120 Hz otherwise) clamped into 165–250 Hz for a
    // woman, 85–165 Hz otherwise.
    [[nodiscard]] double targetHz(Gender gender) const;
    // The instruction text for the voice-design model.
    [[nodiscard]] QString instruct(Gender gender, std::optional<HeroAge> age, std::optional<Temperament> temperament,
                                   const std::optional<QString>& manner) const;
};

}  // namespace tolveramin
