#pragma once

#include "journal/journal_session.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

class SessionJournal;

// The journal window's rules: the listed sessions (the open one first, then the stored ones,
// each id once), the selected session (the chosen one, else the first listed), its lines
// filtered by the search text, and the actions on them: remove a session, hear a line again
// through the hub's replay, export the text form. Follows the journal while it changes. Dates
// are shown in the user's locale and time zone. Main thread.
class JournalWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* journal READ journal WRITE setJournal NOTIFY journalChanged)
    // The hub whose replay(text, gender, speaker) speaks a line again.
    Q_PROPERTY(QObject* reader READ reader WRITE setReader NOTIFY readerChanged)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // {id, when, detail, open} per listed session.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY sessionsChanged)
    // The row of the chosen session; -1 while nothing is chosen.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY sessionsChanged)
    // {time, name, nameColor, spoken, source, row} per shown line; `source` is empty when it
    // equals the voiced text, `row` the line's place in the session.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    // The export's proposed file, in the user's documents folder.
    Q_PROPERTY(QUrl proposedFile READ proposedFile NOTIFY sessionsChanged)
    // The one-line error of the last export; empty when it went well.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit JournalWindowModel(QObject* parent = nullptr);

    [[nodiscard]] QObject* journal() const;
    void setJournal(QObject* journal);
    [[nodiscard]] QObject* reader() const { return m_reader; }
    void setReader(QObject* reader);
    [[nodiscard]] QString selection() const { return m_selection; }
    void setSelection(const QString& id);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] QVariantList sessions() const;
    [[nodiscard]] int selectedRow() const;
    [[nodiscard]] bool hasSelected() const { return selected().has_value(); }
    [[nodiscard]] QVariantList lines() const;
    [[nodiscard]] QUrl proposedFile() const;
    [[nodiscard]] QString error() const { return m_error; }

    Q_INVOKABLE void remove(const QString& id);
    // Speaks the line at `row` of the selected session again; it adds nothing to the journal.
    Q_INVOKABLE void replay(int row);
    // Writes the selected session's text to `file` (UTF-8, atomically); false with `error`
    // set when it could not be written.
    Q_INVOKABLE bool exportTo(const QUrl& file);

    // Only for tests: dates in another zone than the user's.
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }

    // Whether a line is shown for the search text: the voiced text, else the read text, else
    // the speaker's name holds it, letter case aside. An empty text shows every line.
    [[nodiscard]] static bool matches(const JournalLine& line, const QString& query);
    [[nodiscard]] QList<JournalSession> listed() const;
    [[nodiscard]] std::optional<JournalSession> selected() const;

signals:
    void journalChanged();
    void readerChanged();
    void selectionChanged();
    void queryChanged();
    void sessionsChanged();
    void linesChanged();
    void errorChanged();

private:
    void onJournalChanged();
    void setError(const QString& error);

    QPointer<SessionJournal> m_journal;
    QPointer<QObject> m_reader;
    QString m_selection;
    QString m_query;
    QString m_error;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

}  // namespace tolveramin
