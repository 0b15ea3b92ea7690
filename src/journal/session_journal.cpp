/*
 * Keeps the open session apart from the newest-first list of sessions and writes each session to
 * its own file. Control runs from begin through add to end. Every added line, and the end of a
 * session with lines, first saves the file and then updates the list, whether or not the write
 * succeeded. A table from session id to file paths, filled on loading and saving, tells removal
 * which files to delete.
 */
#include "journal/session_journal.h"

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "core/file_notices.h"
#include "journal/session_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace tolveramin {

// A folder that cannot be made is logged and construction goes on, so the journal then works in
// memory. The log member must be set before this body runs, as `write` uses it.
SessionJournal::SessionJournal(QString directory, const Clock& clock, Log log, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_clock(clock), m_log(std::move(log))
{
    if (!QDir().mkpath(m_directory)) write(QStringLiteral("journal: cannot make the folder %1").arg(Diagnostics::escaped(m_directory)));
    load();
}

SessionJournal::~SessionJournal() = default;

QString SessionJournal::defaultDirectory() { return DataFolder::file(QStringLiteral("Sessions")); }

// Cut to whole milliseconds in UTC, the same precision the session file stores.
QDateTime SessionJournal::now() const
{
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.wallNow().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

void SessionJournal::write(const QString& message) const
{
    if (m_log)
        m_log(message);
    else
        Diagnostics::write(message);
}

// Rebuilds the list and the path table from the folder, then prunes. It emits no signal.
void SessionJournal::load()
{
    struct Found {
        JournalSession session;
        QString path;
    };
    QList<Found> found;
    const QDir dir(m_directory);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (QFileInfo(name).suffix() != QLatin1String("json")) continue;
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        std::optional<JournalSession> session = SessionFile::decode(file.readAll());
        if (!session) continue;
        found.append({std::move(*session), path});
    }
    // Newest start first. The sort is stable and the names were read in order, so sessions with
    // equal starts keep their file name order on every load.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.session.started > b.session.started; });

    QList<JournalSession> listed;
    for (Found& f : found) {
        // Must be asked before the next line, whose operator[] creates the entry. Of several files
        // with one id, the copy with the latest start is listed and all the paths are remembered.
        const bool known = m_files.contains(f.session.id);
        m_files[f.session.id].append(f.path);
        if (!known) listed.append(std::move(f.session));
    }
    // The list is newest first, so the last entry is the oldest. With 102 sessions two are
    // dropped, each with every file known for its id. This runs only on loading, so the list can
    // grow past the limit while the program runs.
    while (listed.size() > kKeptSessions) {
        const QUuid id = listed.takeLast().id;
        for (const QString& path : m_files.take(id)) QFile::remove(path);
    }
    m_sessions = std::move(listed);
}

// An open session wins even before its first line.
std::optional<JournalSession> SessionJournal::latest() const
{
    if (m_current) return m_current;
    if (!m_sessions.isEmpty()) return m_sessions.first();
    return std::nullopt;
}

// Closes any session still open, so its end is saved before the new one replaces it. The new
// session is neither listed nor written until a line arrives.
void SessionJournal::begin(const QString& sourceLabel)
{
    end();
    JournalSession session;
    session.started = now();
    session.sourceLabel = sourceLabel;
    m_current = std::move(session);
    emit currentChanged();
}

void SessionJournal::end()
{
    if (!m_current) return;
    // Moved out and cleared before the signal, so listeners already see no open session.
    JournalSession session = std::move(*m_current);
    m_current.reset();
    emit currentChanged();
    // A session without a line leaves no trace.
    if (session.lines.isEmpty()) return;
    session.ended = now();
    save(session);
    upsert(session);
}

// A line that arrives while no session is open is dropped.
void SessionJournal::add(const JournalLine& line)
{
    if (!m_current) return;
    m_current->lines.append(line);
    emit currentChanged();
    save(*m_current);
    upsert(*m_current);
}

bool SessionJournal::remove(const QUuid& id)
{
    bool removed = true;
    // A file that is already gone counts as removed.
    for (const QString& path : m_files.take(id))
        if (QFileInfo::exists(path) && !QFile::remove(path)) removed = false;
    const auto before = m_sessions.size();
    m_sessions.removeIf([&](const JournalSession& s) { return s.id == id; });
    if (m_sessions.size() != before) emit sessionsChanged();
    if (!removed) write(QStringLiteral("journal: cannot remove session %1").arg(SessionFile::idText(id)));
    return removed;
}

void SessionJournal::save(const JournalSession& session)
{
    const QString path = QDir(m_directory).filePath(SessionFile::fileName(session.id));
    const Result<void> written = AtomicFile::write(path, SessionFile::encode(session));
    if (!written) {
        // Reports once per run of failures: three failed writes of one session give one log entry
        // and one notice, and the next success logs the recovery and rearms the report.
        if (m_failing != session.id) {
            write(QStringLiteral("journal: session %1 (%2 lines) not saved: %3")
                      .arg(SessionFile::idText(session.id))
                      .arg(session.lines.size())
                      .arg(Diagnostics::escaped(written.failure().logText)));
            FileNotices::shared().post(QStringLiteral(
                "Не удалось сохранить журнал сеанса: нет места на диске или папка недоступна. Прежняя запись сеанса сохранена."));
        }
        m_failing = session.id;
        return;
    }
    if (m_failing == session.id) {
        write(QStringLiteral("journal: session %1 written again").arg(SessionFile::idText(session.id)));
        m_failing.reset();
    }
    // The same path is saved after every line, so it is added only once. Paths found on loading
    // under other names stay beside it.
    QStringList& files = m_files[session.id];
    if (!files.contains(path)) files.append(path);
}

// A listed session is replaced in its place. An unlisted one goes to the front, including an open
// session that was removed and then got another line.
void SessionJournal::upsert(const JournalSession& session)
{
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [&](const JournalSession& s) { return s.id == session.id; });
    if (it != m_sessions.end())
        *it = session;
    else
        m_sessions.prepend(session);
    emit sessionsChanged();
}

}  // namespace tolveramin
