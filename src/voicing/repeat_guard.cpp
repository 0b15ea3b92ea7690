#include "voicing/repeat_guard.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "core/text_similarity.h"

#include <algorithm>

namespace tolveramin {

namespace {

const text::Regex& leadingMarks()
{
    static const text::Regex regex(QStringLiteral("^[\\s.,!?…:;\\-–—]+"));
    return regex;
}

QString quoted(const QString& line, qsizetype count)
{
    return Diagnostics::escaped(text::graphemePrefix(line, count));
}

}  // namespace

RepeatGuard::RepeatGuard(const Clock& clock, VoicingLog log) : m_clock(clock), m_log(std::move(log)) {}

void RepeatGuard::write(const QString& message) const
{
    if (m_log) m_log(message);
    else Diagnostics::write(message);
}

std::optional<QString> RepeatGuard::admit(const QString& spokenText, bool stacked)
{
    const SteadyTime now = m_clock.now();
    const auto age = [&](const Entry& entry) { return secondsBetween(entry.date, now); };
    m_recent.removeIf([&](const Entry& entry) { return age(entry) > kKeepSeconds; });
    QList<Entry> lastTen;
    for (const Entry& entry : m_recent)
        if (age(entry) < kRecentSeconds) lastTen.append(entry);

    QString spoken = spokenText;
    const qsizetype length = text::graphemeCount(spoken);
    bool grown = false;
    // A grown line read again is no new growth: its whole text was recorded when its new part
    // was spoken, and the repeat rules below drop it instead of speaking that part twice. Only
    // an entry about as long as the line counts: one shorter by more than 3 characters is
    // where the line grew from, however similar a long line and its short tail look as wholes.
    const bool handledWhole = std::any_of(lastTen.cbegin(), lastTen.cend(), [&](const Entry& entry) {
        return text::graphemeCount(entry.text) + 3 >= length
               && TextSimilarity::ratio(entry.text, spoken) >= TextSimilarity::kSameLine;
    });
    for (auto it = lastTen.crbegin(); !handledWhole && it != lastTen.crend(); ++it) {
        const qsizetype n = text::graphemeCount(it->text);
        if (length <= n + 3) continue;
        if (TextSimilarity::ratio(text::graphemePrefix(spoken, n), it->text) < TextSimilarity::kSameLine) continue;
        const QStringList letters = text::graphemes(spoken);
        const QString rest = letters.mid(n).join(QString());
        const QString newPart = leadingMarks().replaceAll(rest, QString());
        if (text::graphemeCount(newPart) < 2) return std::nullopt;
        write(QStringLiteral("speak only the new part: ") + quoted(newPart, 40));
        m_recent.append({spoken, now});
        spoken = newPart;
        grown = true;
        break;
    }

    if (!grown) {
        if (TextSimilarity::ratio(spoken, m_lastSpoken) >= TextSimilarity::kSameLine) return std::nullopt;
        for (const Entry& entry : m_recent) {
            if (TextSimilarity::ratio(entry.text, spoken) < TextSimilarity::kSameLine) continue;
            if (stacked || length > kShortLine || age(entry) < kShortRepeatSeconds) {
                write(QStringLiteral("skip repeat: ") + quoted(spoken, 40));
                return std::nullopt;
            }
            break;
        }
        for (const Entry& entry : lastTen) {
            if (text::graphemeCount(entry.text) <= length + 3) continue;
            if (TextSimilarity::ratio(spoken, text::graphemePrefix(entry.text, length)) < TextSimilarity::kSameLine)
                continue;
            write(QStringLiteral("skip partial repeat: ") + quoted(spoken, 40));
            return std::nullopt;
        }
    }

    m_recent.append({spoken, now});
    m_lastSpoken = spoken;
    return spoken;
}

}  // namespace tolveramin
