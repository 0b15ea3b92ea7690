#pragma once

#include "core/clock.h"
#include "voicing/voicing_services.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

// Keeps a line that is still on screen, or shown again soon, from being spoken twice, and cuts
// a line that grew on screen down to its new part. Remembers the lines handed on for speaking
// in the last 25 s and the last of them. Main thread.
class RepeatGuard {
public:
    struct Entry {
        QString text;
        SteadyTime date;
    };

    static constexpr double kKeepSeconds = 25;
    static constexpr double kRecentSeconds = 10;
    static constexpr double kShortRepeatSeconds = 4;
    static constexpr qsizetype kShortLine = 11;  // characters

    RepeatGuard(const Clock& clock, VoicingLog log);

    // The text to speak for a line whose spoken text (trimmed, at least 2 characters) is
    // `spoken`: itself, its new part when it grew from a line spoken within 10 s, or none when
    // it repeats one. An accepted text is remembered.
    std::optional<QString> admit(const QString& spoken, bool stacked);
    // The zone was empty for a while: the same line shown again is judged by the repeat rules
    // alone.
    void forgetLastSpoken() { m_lastSpoken.clear(); }

    [[nodiscard]] const QList<Entry>& recentLines() const { return m_recent; }
    [[nodiscard]] const QString& lastSpokenText() const { return m_lastSpoken; }

private:
    void write(const QString& message) const;

    const Clock& m_clock;
    VoicingLog m_log;
    QList<Entry> m_recent;  // oldest first
    QString m_lastSpoken;
};

}  // namespace tolveramin
