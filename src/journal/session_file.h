#pragma once

#include "journal/journal_session.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolveramin {

// The stored form of one session: compact JSON in UTF-8 with the keys "id", "started",
// "ended", "sourceLabel", "lines" in that order (each line: "id", "date", "speaker",
// "gender", "source", "spoken", "language", "provider", "elevenModel"); absent optional values
// leave their key out. Times are seconds since 2001-01-01 00:00:00 UTC with a fraction, ids
// the 36-character upper-case UUID text. Characters outside ASCII stay UTF-8.
namespace SessionFile {

[[nodiscard]] QByteArray encode(const JournalSession& session);
// None unless every required key is there with its type, every id is a UUID (either letter
// case) and every enumeration value is a known one. Unknown keys are ignored.
[[nodiscard]] std::optional<JournalSession> decode(const QByteArray& bytes);

// "<ID>.json" with the id in upper case.
[[nodiscard]] QString fileName(const QUuid& id);
[[nodiscard]] QString idText(const QUuid& id);

// The time encoding, to the millisecond (the precision the clock gives).
[[nodiscard]] double referenceSeconds(const QDateTime& time);
[[nodiscard]] QDateTime fromReferenceSeconds(double seconds);

}  // namespace SessionFile
}  // namespace tolveramin
