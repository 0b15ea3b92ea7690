/*
 * Builds the session panel's texts from the journal's latest session. Each getter that shows
 * numbers makes a fresh SessionStats from that session and the journal's present time, so nothing
 * is cached and a later read gives a longer duration for a session still running. Both journal
 * signals are passed on as changed, which makes bindings read everything again. hasSession() has
 * to come first in those getters, since it proves that the journal pointer may be dereferenced.
 */
#include "ui/journal/session_panel_model.h"

#include "features/l10n.h"
#include "journal/session_journal.h"
#include "journal/session_stats.h"

#include <QVariantMap>

namespace tolveramin {

namespace {

QDateTime nowOf(const SessionJournal& journal)
{
    // The time comes from the journal's own clock and not from the system directly, so durations
    // follow the clock the journal runs on. It is cut to milliseconds, the resolution of
    // QDateTime.
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(journal.clock().wallNow().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

}  // namespace

QString linesWord(qint64 count)
{
    // The forms go in the order of the Russian plural: 1 реплика, 2 реплики, 5 реплик. Each is
    // translated before one is picked.
    return L10n::plural(count, L10n::tr(QStringLiteral("реплика")), L10n::tr(QStringLiteral("реплики")),
                        L10n::tr(QStringLiteral("реплик")));
}

SessionPanelModel::SessionPanelModel(QObject* parent) : QObject(parent) {}

QObject* SessionPanelModel::journal() const { return m_journal; }

void SessionPanelModel::setJournal(QObject* journal)
{
    auto* typed = qobject_cast<SessionJournal*>(journal);
    if (typed == m_journal) return;
    if (m_journal) disconnect(m_journal, nullptr, this, nullptr);
    m_journal = typed;
    if (m_journal) {
        connect(m_journal, &SessionJournal::sessionsChanged, this, &SessionPanelModel::changed);
        connect(m_journal, &SessionJournal::currentChanged, this, &SessionPanelModel::changed);
    }
    emit journalChanged();
    emit changed();
}

bool SessionPanelModel::current() const { return m_journal && m_journal->current().has_value(); }

bool SessionPanelModel::hasSession() const { return m_journal && m_journal->latest().has_value(); }

QString SessionPanelModel::heading() const
{
    // With no journal or no session at all this gives the second text.
    return current() ? QStringLiteral("Текущая сессия") : QStringLiteral("Последняя сессия");
}

QVariantList SessionPanelModel::tiles() const
{
    if (!hasSession()) return {};
    const SessionStats stats(m_journal->latest(), nowOf(*m_journal));
    auto tile = [](const QString& value, const QString& title) {
        // Both strings are translated here, so a title can be passed as Russian source text, as
        // "длительность" is below.
        return QVariantMap{{QStringLiteral("value"), L10n::tr(value)}, {QStringLiteral("title"), L10n::tr(title)}};
    };
    return {tile(QString::number(stats.lines), linesWord(stats.lines)),
            tile(QString::number(stats.characters),
                 L10n::plural(stats.characters, L10n::tr(QStringLiteral("персонаж")),
                              L10n::tr(QStringLiteral("персонажа")), L10n::tr(QStringLiteral("персонажей")))),
            tile(SessionText::duration(stats.duration), QStringLiteral("длительность")),
            tile(QString::number(stats.spokenTotal()), QStringLiteral("символов озвучено"))};
}

QString SessionPanelModel::topSpeaker() const
{
    if (!hasSession()) return {};
    const SessionStats stats(m_journal->latest(), nowOf(*m_journal));
    // A session can have lines and still no top speaker, when none of them names one.
    if (!stats.topSpeaker) return {};
    return L10n::tr(QStringLiteral("Больше всех говорит: ")) + stats.topSpeaker->name + QStringLiteral(" · ")
        + QString::number(stats.topSpeaker->count);
}

QString SessionPanelModel::summary() const
{
    if (!hasSession()) return {};
    const SessionStats stats(m_journal->latest(), nowOf(*m_journal));
    // Minutes are cut, not rounded: 119 seconds show as 1 and anything under a minute as 0.
    return QString::number(stats.lines) + u' ' + linesWord(stats.lines) + QStringLiteral(" · ")
        + QString::number(qint64(stats.duration / 60.0)) + u' ' + L10n::tr(QStringLiteral("мин"));
}

}  // namespace tolveramin
