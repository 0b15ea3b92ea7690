#pragma once

#include "core/clock.h"
#include "journal/journal_session.h"
#include "reader/reading_journal.h"
#include "voicing/line_journal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace tolveramin {

// The session journal: every line voiced while reading runs, grouped into sessions (one start
// of reading to its stop), one file "<ID>.json" per session in its folder (SessionFile). The
// reader opens and closes sessions, line delivery adds the lines; the journal window and the
// session panels read `sessions`, `current` and `latest`.
//
// The open session's file is rewritten in full, atomically, after every line and once more at
// its end; a session that got no line leaves no file. At construction the folder is read:
// files that cannot be read or decoded stay where they are, untouched and unlisted; of the
// rest the newest 100 by start are kept and the files of the older ones removed. A session id
// found in several files is listed once. A failed write goes to the log (the session id and
// the reason, never the texts of its lines) and the journal keeps the session in memory.
// Main thread; file work is synchronous.
class SessionJournal final : public QObject, public ReadingJournal, public LineJournal {
    Q_OBJECT

public:
    using Log = std::function<void(const QString&)>;

    static constexpr qsizetype kKeptSessions = 100;

    // `directory` is made when missing. No `log`: the diagnostic log.
    explicit SessionJournal(QString directory, const Clock& clock = Clock::system(), Log log = {},
                            QObject* parent = nullptr);
    ~SessionJournal() override;

    // "Sessions" in the data folder.
    [[nodiscard]] static QString defaultDirectory();

    void begin(const QString& sourceLabel) override;
    void end() override;
    void add(const JournalLine& line) override;

    // Removes a listed session: every file it was read from or written to, then its entry.
    // The open session stays open (its next line writes it again). False when a file could
    // not be removed; the entry goes all the same.
    bool remove(const QUuid& id);

    // Newest first.
    [[nodiscard]] const QList<JournalSession>& sessions() const { return m_sessions; }
    [[nodiscard]] const std::optional<JournalSession>& current() const { return m_current; }
    // The open session, else the newest listed one.
    [[nodiscard]] std::optional<JournalSession> latest() const;
    [[nodiscard]] const QString& directory() const { return m_directory; }
    [[nodiscard]] const Clock& clock() const { return m_clock; }

signals:
    void sessionsChanged();
    void currentChanged();

private:
    void load();
    void save(const JournalSession& session);
    void upsert(const JournalSession& session);
    void write(const QString& message) const;
    [[nodiscard]] QDateTime now() const;

    QString m_directory;
    const Clock& m_clock;
    Log m_log;
    QList<JournalSession> m_sessions;
    std::optional<JournalSession> m_current;
    // The files each listed session came from or went to.
    QHash<QUuid, QStringList> m_files;
    // The session whose last write failed, so a full disk is logged once, not per line.
    std::optional<QUuid> m_failing;
};

}  // namespace tolveramin
