#pragma once

#include "journal/journal_session.h"
#include "speech/voice_provider.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace tolveramin {

// What the session panels show of one session. Lengths are user-perceived characters
// (grapheme clusters); names that are canonically equivalent count as one.
struct SessionStats {
    struct Speaker {
        QString name;
        int count = 0;
        bool operator==(const Speaker&) const = default;
    };

    int lines = 0;
    int characters = 0;                 // different speaker names
    std::optional<Speaker> topSpeaker;  // the first name to reach the highest count
    QHash<VoiceProvider, qsizetype> spokenChars;
    double duration = 0;                // seconds; an unended session up to `now`

    SessionStats() = default;
    SessionStats(const std::optional<JournalSession>& session, const QDateTime& now);

    [[nodiscard]] qsizetype spokenTotal() const;
};

// The texts of a session outside the journal's own file, in the given time zone (the user's
// in the program).
namespace SessionText {

// "TOLVERAMIN — сессия dd.MM.yyyy HH:mm · <source>", a blank line, then one line per voiced
// line "[HH:mm:ss] <speaker or —>: <spoken>", followed by "            (рус.: <source>)"
// when the voiced text differs from the read one.
[[nodiscard]] QString exportText(const JournalSession& session, const QTimeZone& zone);
// "TOLVERAMIN yyyy-MM-dd HH-mm.txt" of the session's start.
[[nodiscard]] QString exportFileName(const JournalSession& session, const QTimeZone& zone);
// Whole minutes: "59 мин", "1 ч 0 мин", "2 ч 5 мин".
[[nodiscard]] QString duration(double seconds);

}  // namespace SessionText
}  // namespace tolveramin
