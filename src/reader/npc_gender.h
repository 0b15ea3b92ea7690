#pragma once

#include "reader/crowd_voice.h"

#include <QList>

#include <optional>
#include <vector>

namespace tolveramin {

struct NpcGenderGuess {
    std::optional<Gender> gender;
    std::optional<std::vector<float>> print;  // never given by the colour rule
};

// An unnamed speaker inherits the gender of a crowd voice of the same role whose name had
// practically the same colour within the last minute and a half.
namespace NpcGender {

inline constexpr double kMemorySeconds = 90;
inline constexpr float kSameColourDistance = 0.16f;

// The first voice of `crowd` (in its order) with exactly `role`, used at most 90 s before
// `now`, with a colour closer than 0.16 to `ink` gives its gender. Without an ink, nothing.
[[nodiscard]] NpcGenderGuess guess(const QString& role, const std::optional<InkColour>& ink,
                                   const QList<CrowdVoice>& crowd, SteadyTime now);

[[nodiscard]] float distance(const InkColour& a, const InkColour& b);

}  // namespace NpcGender
}  // namespace tolveramin
