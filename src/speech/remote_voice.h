#pragma once

#include "core/gender.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <optional>

namespace tolveramin {

// One selectable voice of any provider, the local engine's voices included. Lists of
// voices are keyed by `id`, which is also what is stored as a chosen voice.
struct RemoteVoice {
    QString id;                         // the provider's voice identifier
    QString name;                       // display name
    Gender gender = Gender::Unknown;
    std::optional<QString> originalID;  // a voice shared from a public library: the original
    std::optional<QString> ownerID;     // … and its public owner
    std::optional<QString> category;    // the provider's category of the voice
    QString traits;                     // free words describing the voice; may be empty

    friend bool operator==(const RemoteVoice&, const RemoteVoice&) = default;
};

// Covers all seven fields in their order, as equality does.
[[nodiscard]] inline size_t qHash(const RemoteVoice& voice, size_t seed = 0) noexcept
{
    const auto optionalHash = [](const std::optional<QString>& text) {
        return text ? ::qHash(*text, 1) : size_t(0);
    };
    return qHashMulti(seed, voice.id, voice.name, static_cast<int>(voice.gender),
                      optionalHash(voice.originalID), optionalHash(voice.ownerID),
                      optionalHash(voice.category), voice.traits);
}

}  // namespace tolveramin

Q_DECLARE_METATYPE(tolveramin::RemoteVoice)
