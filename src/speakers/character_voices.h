#pragma once

#include "speakers/game_character.h"
#include "speech/remote_voice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolveramin {

// The choice of a character's own voice among a provider's voices, without any random source:
// with the same candidates, the same voices of the other characters and the same gender
// default, a character of a given name gets the same voice on every machine, and characters of
// different names spread over the least used voices. Pure; callable from any thread.
namespace CharacterVoices {

// djb2 over the string's code points, wrapping modulo 2^64: "" is 5381, "abc" 193485963.
[[nodiscard]] std::uint64_t stableHash(const QString& text);

// A candidate fits a gender when either is Unknown or both are equal.
[[nodiscard]] bool fits(Gender asked, Gender voice);

// The choice for `character` among `candidates` (custom voices never, "_child" and "_old"
// voices only for a child or an old character; the asked gender, else voices of unknown
// gender), scored by the age and temperament hints found in name, id and traits, less the
// usage; ties go to the less used voice, then to the lower stableHash(name + id). `usage`
// counts, per voice id, the other characters holding it in this slot (the gender default
// already counted). None when no candidate is left.
[[nodiscard]] std::optional<QString> choose(const GameCharacter& character, Gender gender,
                                            const QList<RemoteVoice>& candidates,
                                            const QHash<QString, int>& usage);

}  // namespace CharacterVoices
}  // namespace tolveramin
