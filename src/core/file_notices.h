#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

namespace tolveramin {

// Problems with the user's files that the user must hear of (settings reset, a damaged file
// moved aside, a change that could not be saved). Each text is shown once per run: posting
// a text that was already posted does nothing, so a file that fails on every change does not
// flood the window. The window shows `pending` and removes what the user has read.
//
// `post` is callable from any thread; `changed` is emitted on the thread that posted.
class FileNotices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList pending READ pending NOTIFY changed)
public:
    explicit FileNotices(QObject* parent = nullptr);

    // The program's notices.
    static FileNotices& shared();

    // A Russian text, shown through L10n.tr by the window. Empty texts are ignored.
    void post(const QString& text);

    [[nodiscard]] QStringList pending() const;
    Q_INVOKABLE void dismiss(const QString& text);

signals:
    void changed();

private:
    mutable std::mutex m_lock;
    QStringList m_pending;
    QStringList m_seen;
};

}  // namespace tolveramin
