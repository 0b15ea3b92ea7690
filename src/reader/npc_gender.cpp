/*
 * Finds a recently used crowd voice with the same role and a close name colour, and passes on its
 * gender.
 */
#include "reader/npc_gender.h"

#include <cmath>

namespace tolveramin::NpcGender {

float distance(const InkColour& a, const InkColour& b)
{
    const float r = a.red - b.red;
    const float g = a.green - b.green;
    const float bl = a.blue - b.blue;
    return std::sqrt(r * r + g * g + bl * bl);
}

NpcGenderGuess guess(const QString& role, const std::optional<InkColour>& ink, const QList<CrowdVoice>& crowd,
                     SteadyTime now)
{
    if (!ink) return {};
    for (const CrowdVoice& voice : crowd) {
        if (voice.role != role || !voice.color) continue;
        if (secondsBetween(voice.lastUsed, now) > kMemorySeconds) continue;
        // (0.9, 0.5, 0.1) and (0.8, 0.5, 0.2) are about 0.14 apart and match; a difference of 0.2
        // in one channel does not.
        if (distance(*voice.color, *ink) < kSameColourDistance) return {voice.gender, std::nullopt};
    }
    return {};
}

}  // namespace tolveramin::NpcGender
