/*
 * Derives the figures shown for one session and builds its readable texts. The constructor
 * computes everything at once from the session and the given moment, so the figures do not follow
 * later changes. The text functions keep no state and take the time zone from the caller.
 */
#include "journal/session_stats.h"

#include "core/text.h"

#include <QList>

#include <algorithm>

namespace tolveramin {

// Without a session every figure keeps its default of zero or none.
SessionStats::SessionStats(const std::optional<JournalSession>& session, const QDateTime& now)
{
    if (!session) return;
    lines = int(session->lines.size());
    QList<std::pair<QString, int>> names;  // in order of first appearance
    for (const JournalLine& line : session->lines) {
        spokenChars[line.provider] += text::graphemeCount(line.spoken);
        if (!line.speaker) continue;
        // Normalised so that a letter with a combining accent and its precomposed form count as
        // one name.
        const QString name = text::nfc(*line.speaker);
        auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
        if (it == names.end())
            names.append({name, 1});
        else
            ++it->second;
    }
    characters = int(names.size());
    // A second pass, because the counts must be complete before they are compared. Only a higher
    // count replaces the choice, so in a tie the name that appears first wins: A, B, B, A gives A
    // with 2. The spelling shown is that of its first line.
    for (const JournalLine& line : session->lines) {
        if (!line.speaker) continue;
        const QString name = text::nfc(*line.speaker);
        // The search cannot fail, since the first pass added every name.
        const int count = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; })->second;
        if (!topSpeaker || count > topSpeaker->count) topSpeaker = Speaker{*line.speaker, count};
    }
    const QDateTime end = session->ended ? *session->ended : now;
    // A clock set back during the session would give a negative span, which becomes 0.
    duration = std::max(0.0, double(session->started.msecsTo(end)) / 1000.0);
}

qsizetype SessionStats::spokenTotal() const
{
    qsizetype sum = 0;
    for (const qsizetype n : spokenChars) sum += n;
    return sum;
}

namespace SessionText {

QString exportText(const JournalSession& session, const QTimeZone& zone)
{
    QString out = QStringLiteral("TOLVERAMIN — сессия ") + session.started.toTimeZone(zone).toString(QStringLiteral("dd.MM.yyyy HH:mm"))
        + QStringLiteral(" · ") + session.sourceLabel + QStringLiteral("\n\n");
    for (const JournalLine& line : session.lines) {
        out += u'[' + line.date.toTimeZone(zone).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ")
            + (line.speaker ? *line.speaker : QStringLiteral("—")) + QStringLiteral(": ") + line.spoken + u'\n';
        // Compared in normalised form, so a mere difference in encoding adds no second line.
        if (text::nfc(line.spoken) != text::nfc(line.source))
            out += QStringLiteral("            (рус.: ") + line.source + QStringLiteral(")\n");
    }
    return out;
}

// The time uses a hyphen because Windows does not allow a colon in file names.
QString exportFileName(const JournalSession& session, const QTimeZone& zone)
{
    return QStringLiteral("TOLVERAMIN ") + session.started.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH-mm"))
        + QStringLiteral(".txt");
}

// Rounds down: 119 seconds give 1 minute, and 7500 seconds are 125 minutes, shown as 2 hours 5
// minutes.
QString duration(double seconds)
{
    const qint64 minutes = qint64(seconds / 60.0);
    if (minutes < 60) return QStringLiteral("%1 мин").arg(minutes);
    return QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
}

}  // namespace SessionText
}  // namespace tolveramin
