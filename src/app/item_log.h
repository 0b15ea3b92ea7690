#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;
class QTimer;

namespace tolveramin {

// With TOLVERAMIN_ITEM_LOG=<file> in the environment, keeps in that file where the main
// window's named items stand: one JSON object, objectName → [x, y, width, height] in window
// pixels, for every visible item with a name, cut to what its clipping parents show (all zero for an
// item scrolled out of view), followed by its whole rectangle as its layout made it
// (so a test also sees a line that runs past the edge of what shows it); and for an item that
// shows a text (a Text, a button, a menu's line; not a field that hides what is typed in it),
// "text:" + objectName → that text. The program's other
// windows (the journal) are kept in the same file, each item in its own window's pixels; where
// two windows name an item alike, the main window's is kept. Rewritten shortly after frames are
// drawn. Lets a test from outside click a control where it really is, with the click still going
// to the real window. Without the variable it does nothing. Main thread.
class ItemLog : public QObject {
    Q_OBJECT
public:
    // Null when the environment does not ask for a log.
    static ItemLog* fromEnvironment(QQuickWindow* window, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ItemLog(QQuickWindow* window, QString path, QObject* parent);
    // Rewrites the file shortly after each frame `window` draws.
    void watch(QQuickWindow* window);
    void write();

    QQuickWindow* m_window = nullptr;
    QList<QPointer<QQuickWindow>> m_watched;
    QString m_path;
    QTimer* m_flush = nullptr;
};

}  // namespace tolveramin
