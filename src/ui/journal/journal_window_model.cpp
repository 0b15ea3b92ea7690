/*
 * Gives the journal window its lists, texts and actions without keeping a copy of the sessions.
 * listed() merges the open session with the stored ones and selected() picks one of them; the
 * session list builds on the first, while the shown lines, replay and export build on the second.
 * The state kept here is the chosen id, the search text, the last error and the time zone.
 * Everything else is computed on reading, so each setter must emit the signals of all properties
 * that depend on its value.
 */
#include "ui/journal/journal_window_model.h"
#include "ui/journal/session_panel_model.h"

#include "core/atomic_file.h"
#include "core/diagnostics.h"
#include "features/l10n.h"
#include "features/ui_locale.h"
#include "journal/session_file.h"
#include "journal/session_journal.h"
#include "journal/session_stats.h"

#include <QColor>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QVariantMap>

namespace tolveramin {

namespace {

QString genderMark(Gender gender)
{
    return gender == Gender::Female ? QStringLiteral("♀") : gender == Gender::Male ? QStringLiteral("♂") : QStringLiteral("?");
}

// Goes with the sign from genderMark(): a gender that is neither female nor male gets "?" and
// translucent white.
QColor genderTint(Gender gender)
{
    if (gender == Gender::Female) return QColor(247, 166, 216);
    if (gender == Gender::Male) return QColor(142, 200, 255);
    return QColor::fromRgbF(1, 1, 1, 0.8f);
}

}  // namespace

JournalWindowModel::JournalWindowModel(QObject* parent) : QObject(parent) {}

QObject* JournalWindowModel::journal() const { return m_journal; }

void JournalWindowModel::setJournal(QObject* journal)
{
    auto* typed = qobject_cast<SessionJournal*>(journal);
    if (typed == m_journal) return;
    // Without this the old journal, if it still lives, would go on refreshing a window that no
    // longer shows it.
    if (m_journal) disconnect(m_journal, nullptr, this, nullptr);
    m_journal = typed;
    if (m_journal) {
        connect(m_journal, &SessionJournal::sessionsChanged, this, &JournalWindowModel::onJournalChanged);
        connect(m_journal, &SessionJournal::currentChanged, this, &JournalWindowModel::onJournalChanged);
    }
    emit journalChanged();
    onJournalChanged();
}

void JournalWindowModel::setReader(QObject* reader)
{
    // Any QObject is accepted, because replay() calls it by method name and not through a type.
    if (reader == m_reader) return;
    m_reader = reader;
    emit readerChanged();
}

void JournalWindowModel::onJournalChanged()
{
    // sessionsChanged also announces hasSelected and proposedFile, and selectionChanged also
    // announces selectedRow, which can move when sessions are added or removed.
    emit sessionsChanged();
    emit selectionChanged();
    emit linesChanged();
}

void JournalWindowModel::setSelection(const QString& id)
{
    if (id == m_selection) return;
    m_selection = id;
    emit selectionChanged();
    // The list itself stays the same, but proposedFile depends on the selection and is announced
    // by this signal.
    emit sessionsChanged();
    emit linesChanged();
}

void JournalWindowModel::setQuery(const QString& query)
{
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    emit linesChanged();
}

QList<JournalSession> JournalWindowModel::listed() const
{
    QList<JournalSession> out;
    if (!m_journal) return out;
    const std::optional<JournalSession>& open = m_journal->current();
    if (open) out << *open;
    // The journal may hold a stored copy of the open session under the same id. The open one is
    // already in the list, so that copy is skipped and the id appears once.
    for (const JournalSession& s : m_journal->sessions())
        if (!open || s.id != open->id) out << s;
    return out;
}

std::optional<JournalSession> JournalWindowModel::selected() const
{
    const QList<JournalSession> all = listed();
    if (all.isEmpty()) return std::nullopt;
    // Text that is not a valid id parses to a null QUuid. The check for an empty selection in the
    // loop keeps "nothing chosen" from matching a session by that null id.
    const QUuid chosen(m_selection);
    for (const JournalSession& s : all)
        if (!m_selection.isEmpty() && s.id == chosen) return s;
    // Reached when nothing is chosen and also when the chosen session is no longer listed, for
    // instance after its removal.
    return all.first();
}

QVariantList JournalWindowModel::sessions() const
{
    QVariantList out;
    // An empty optional equals no id, so without an open session the "open" flag is false in each
    // entry.
    const std::optional<QUuid> open = m_journal && m_journal->current() ? std::optional(m_journal->current()->id) : std::nullopt;
    const QLocale locale = UILocale::shared().locale();
    for (const JournalSession& s : listed()) {
        out << QVariantMap{
            {QStringLiteral("id"), SessionFile::idText(s.id)},
            {QStringLiteral("when"), locale.toString(s.started.toTimeZone(m_zone), QStringLiteral("d MMM HH:mm"))},
            {QStringLiteral("detail"),
             s.sourceLabel + QStringLiteral(" · ") + QString::number(s.lines.size()) + u' ' + linesWord(s.lines.size())},
            {QStringLiteral("open"), open == s.id},
        };
    }
    return out;
}

// Unlike selected(), this does not fall back to the first session: with nothing chosen, or a
// chosen id that is gone, the window shows the first session's lines while no row is marked.
int JournalWindowModel::selectedRow() const
{
    if (m_selection.isEmpty()) return -1;
    const QUuid chosen(m_selection);
    const QList<JournalSession> all = listed();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).id == chosen) return int(i);
    return -1;
}

bool JournalWindowModel::matches(const JournalLine& line, const QString& query)
{
    if (query.isEmpty()) return true;
    // A line without a speaker counts as having an empty name, which cannot contain a non-empty
    // query.
    return line.spoken.contains(query, Qt::CaseInsensitive) || line.source.contains(query, Qt::CaseInsensitive)
        || line.speaker.value_or(QString()).contains(query, Qt::CaseInsensitive);
}

QVariantList JournalWindowModel::lines() const
{
    QVariantList out;
    const std::optional<JournalSession> session = selected();
    if (!session) return out;
    const QLocale locale = UILocale::shared().locale();
    for (qsizetype i = 0; i < session->lines.size(); ++i) {
        const JournalLine& line = session->lines.at(i);
        if (!matches(line, m_query)) continue;
        out << QVariantMap{
            {QStringLiteral("time"), locale.toString(line.date.toTimeZone(m_zone).time(), QStringLiteral("HH:mm:ss"))},
            {QStringLiteral("name"), (line.speaker ? *line.speaker : L10n::tr(QStringLiteral("Голос"))) + u' ' + genderMark(line.gender)},
            {QStringLiteral("nameColor"), genderTint(line.gender)},
            {QStringLiteral("spoken"), line.spoken},
            {QStringLiteral("source"), line.source != line.spoken ? line.source : QString()},
            {QStringLiteral("row"), int(i)},
        };
    }
    return out;
}

QUrl JournalWindowModel::proposedFile() const
{
    const std::optional<JournalSession> session = selected();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may report no documents folder, or one that does not exist. exportTo() writes
    // only into an existing folder, so the home folder is proposed instead.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(session ? SessionText::exportFileName(*session, m_zone)
                                                             : QStringLiteral("TOLVERAMIN.txt")));
}

void JournalWindowModel::remove(const QString& id)
{
    if (!m_journal) return;
    const QUuid uuid(id);
    // The open session is not removed from here.
    if (m_journal->current() && m_journal->current()->id == uuid) return;
    // m_selection is left as it is; if it named this session, selected() moves on to the first one
    // listed.
    m_journal->remove(uuid);
}

void JournalWindowModel::replay(int row)
{
    const std::optional<JournalSession> session = selected();
    // The row comes from the interface and the session may have changed since it was drawn, so it
    // is checked against the present lines. m_reader turns null by itself when the hub is
    // destroyed.
    if (!session || row < 0 || row >= session->lines.size() || !m_reader) return;
    const JournalLine& line = session->lines.at(row);
    // The call is resolved by name at run time: the reader needs an invokable replay(QString,
    // QString, QVariant), and a mismatch gives only a warning in the log, not a compile error. A
    // line without a speaker passes an invalid QVariant.
    QMetaObject::invokeMethod(m_reader, "replay", Q_ARG(QString, line.spoken), Q_ARG(QString, kGenderText.rawValue(line.gender)),
                              Q_ARG(QVariant, line.speaker ? QVariant(*line.speaker) : QVariant()));
}

void JournalWindowModel::setError(const QString& error)
{
    if (error == m_error) return;
    m_error = error;
    emit errorChanged();
}

bool JournalWindowModel::exportTo(const QUrl& file)
{
    const std::optional<JournalSession> session = selected();
    if (!session || !file.isLocalFile()) return false;
    // The whole session is written; the search text does not narrow the export.
    const Result<void> written =
        AtomicFile::write(file.toLocalFile(), SessionText::exportText(*session, m_zone).toUtf8(),
                          AtomicFile::Access::Default, AtomicFile::Folder::MustExist);
    if (!written) {
        // The technical reason goes to the log with the session id, while the window gets a
        // general translated sentence.
        Diagnostics::write(QStringLiteral("journal: export of session %1 failed: %2")
                               .arg(SessionFile::idText(session->id), Diagnostics::escaped(written.failure().logText)));
        setError(L10n::tr(QStringLiteral("Не удалось сохранить файл. Проверьте папку и место на диске.")));
        return false;
    }
    // Clears the message of an earlier failed export; setError() emits nothing if there was none.
    setError({});
    return true;
}

}  // namespace tolveramin
