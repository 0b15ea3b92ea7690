#pragma once

#include "core/gender.h"
#include "core/result.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace tolveramin {

struct RemoteVoice;

// One ElevenLabs voice of a voice preset, in a form another account can take over: the id in
// the exporting account and, for a voice added from the shared voice library, the library's
// own id and owner.
struct PresetVoice {
    QString id;
    QString name;
    Gender gender = Gender::Unknown;
    std::optional<QString> originalID;
    std::optional<QString> ownerID;
    std::optional<QString> category;  // the service's category ("premade")

    // A voice that can go into a preset: a built-in ("premade") voice, the same in every
    // account, or one added from the shared library (both an original id and an owner id).
    // None for the user's own cloned or designed voices.
    [[nodiscard]] static std::optional<PresetVoice> from(const RemoteVoice& voice);

    friend bool operator==(const PresetVoice&, const PresetVoice&) = default;
};

// The voice preset file "voice-preset.json": voices for the female and the male default slot
// and for named heroes.
//
// On disk: a JSON object with "heroes" (required, an object from hero name to voice, may be
// empty) and the optional "female" and "male"; each voice has the required "id", "name",
// "gender" ("female", "male" or "unknown") and the optional "originalID", "ownerID",
// "category". A missing required key or a value of another type makes the whole file
// unreadable; unknown keys are ignored; a null optional reads as absent. Written with sorted
// keys, indented, "/" as it is, absent optionals left out.
struct VoicePreset {
    std::optional<PresetVoice> female;
    std::optional<PresetVoice> male;
    QMap<QString, PresetVoice> heroes;

    [[nodiscard]] static Result<VoicePreset> decode(const QByteArray& json);
    [[nodiscard]] QByteArray encode() const;

    friend bool operator==(const VoicePreset&, const VoicePreset&) = default;
};

}  // namespace tolveramin
