#pragma once

#include "core/gender.h"
#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <optional>

namespace tolveramin {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the reference date of stored times.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;

// One character (hero) of a game. Plain value; fields in the order of its JSON keys. Every
// optional field may be absent in a stored record and reads as its default then (no voices,
// factor 1, 0 lines, not tried, not matched, no aliases).
struct GameCharacter {
    QUuid id;
    QString name;                                 // matched without regard to case
    std::optional<Gender> confirmedGender;        // when absent, the votes decide
    qint64 femaleVotes = 0;
    qint64 maleVotes = 0;
    std::optional<QMap<QString, QString>> voiceIDs;  // voice-slot key → voice id
    std::optional<Temperament> temperament;       // absent: neutral
    std::optional<QString> manner;                // trimmed, at most 300 characters, never empty
    std::optional<HeroAge> age;
    std::optional<double> volume;                 // absent: 1
    std::optional<double> speed;                  // absent: 1
    std::optional<qint64> lineCount;              // absent: 0
    std::optional<double> lastHeard;              // seconds since 2001-01-01 UTC
    std::optional<QStringList> pinnedVoices;      // slots chosen by hand; sorted, no duplicates
    std::optional<bool> autoVoiceTried;
    std::optional<QStringList> fixedVoices;       // slots locked by matching, design or freezing
    std::optional<bool> libraryMatched;
    std::optional<QStringList> aliases;           // sorted, no duplicates

    // The confirmed gender when it is female or male, else (nothing or "unknown" confirmed)
    // the majority of the votes; Unknown when the votes are equal, 0 and 0 included. Each
    // caller fills an open gender its own way.
    [[nodiscard]] Gender resolvedGender() const;
    [[nodiscard]] qint64 lines() const { return lineCount.value_or(0); }
    [[nodiscard]] std::optional<QString> voice(const QString& slot) const;
    // Pinned and fixed slots together.
    [[nodiscard]] bool isLocked(const QString& slot) const;

    // The stored JSON form: keys in field order, absent fields left out, the id upper-case.
    [[nodiscard]] nlohmann::ordered_json toJson() const;
    // Reads any key order. Requires "id", "name", "femaleVotes" and "maleVotes"; any other key
    // may be missing or null. A wrong JSON type, an id that is no UUID or an enumeration text
    // that names no case makes the whole record unreadable.
    [[nodiscard]] static Result<GameCharacter> fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const GameCharacter&, const GameCharacter&) = default;
};

// A character file (and the "characters" of an export file): a JSON array of records.
[[nodiscard]] nlohmann::ordered_json charactersToJson(const QList<GameCharacter>& characters);
[[nodiscard]] Result<QList<GameCharacter>> charactersFromJson(const nlohmann::ordered_json& json);
// The file's bytes, compact; and back. One unreadable record makes the whole file unreadable.
[[nodiscard]] QByteArray encodeCharacterFile(const QList<GameCharacter>& characters);
[[nodiscard]] Result<QList<GameCharacter>> decodeCharacterFile(const QByteArray& bytes);

// A UUID in the stored form: 36 characters, upper-case hexadecimal in groups 8-4-4-4-12.
[[nodiscard]] QString uuidText(const QUuid& id);
// Accepts exactly that form in any case; anything else (braces, other lengths) is none.
[[nodiscard]] std::optional<QUuid> parseUuid(const QString& text);

}  // namespace tolveramin

Q_DECLARE_METATYPE(tolveramin::GameCharacter)
