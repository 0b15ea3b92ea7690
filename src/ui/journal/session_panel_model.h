#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class SessionJournal;

// What the session panel and the summary bar show of the journal's latest session (the open
// one while reading runs, else the newest stored one): its heading, four stat tiles, the most
// active speaker and the one-line summary. Texts come translated. Recomputed whenever the
// journal changes; durations run up to the moment they are read. Main thread.
// The noun for a count of voiced lines in the interface language: "реплика", "реплики", "реплик".
[[nodiscard]] QString linesWord(qint64 count);

class SessionPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* journal READ journal WRITE setJournal NOTIFY journalChanged)
    Q_PROPERTY(bool current READ current NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    // Russian: "Текущая сессия" or "Последняя сессия" (the panel title translates it).
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    // {value, title} of the lines, the characters, the duration and the voiced characters.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // "Больше всех говорит: <name> · <count>", empty when no line has a speaker.
    Q_PROPERTY(QString topSpeaker READ topSpeaker NOTIFY changed)
    // "<lines> реплик · <minutes> мин", empty when there is no session.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    explicit SessionPanelModel(QObject* parent = nullptr);

    [[nodiscard]] QObject* journal() const;
    void setJournal(QObject* journal);
    [[nodiscard]] bool current() const;
    [[nodiscard]] bool hasSession() const;
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] QString topSpeaker() const;
    [[nodiscard]] QString summary() const;

signals:
    void journalChanged();
    void changed();

private:
    QPointer<SessionJournal> m_journal;
};

}  // namespace tolveramin
