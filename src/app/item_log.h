#pragma once

#include <QObject>
#include <QString>

class QQuickWindow;
class QTimer;

namespace tolveramin {

// With TOLVERAMIN_ITEM_LOG=<file> in the environment, keeps in that file where the main
// window's named items stand: one JSON object, objectName → [x, y, width, height] in window
// pixels, for every visible item with a name, cut to what its clipping parents show (all zero for an
// item scrolled out of view), followed by its whole rectangle as its layout made it
// (so a test also sees a line that runs past the edge of what shows it). Rewritten shortly after frames are drawn. Lets a test
// from outside click a control where it really is, with the click still going to the real
// window. Without the variable it does nothing. Main thread.
class ItemLog : public QObject {
    Q_OBJECT
public:
    // Null when the environment does not ask for a log.
    static ItemLog* fromEnvironment(QQuickWindow* window, QObject* parent);

private:
    ItemLog(QQuickWindow* window, QString path, QObject* parent);
    void write();

    QQuickWindow* m_window = nullptr;
    QString m_path;
    QTimer* m_flush = nullptr;
};

}  // namespace tolveramin
