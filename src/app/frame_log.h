#pragma once

#include <QObject>
#include <QString>

class QQuickWindow;
class QTimer;

namespace tolveramin {

// With TOLVERAMIN_FRAME_LOG=<file> in the environment, counts the frames the scene graph
// renders for the main window and keeps the count in that file (one number, rewritten a few
// times a second while frames come). Lets a test from outside see whether an idle window
// stops drawing. Without the variable it does nothing. Main thread.
class FrameLog : public QObject {
    Q_OBJECT
public:
    // Null when the environment does not ask for a log.
    static FrameLog* fromEnvironment(QQuickWindow* window, QObject* parent);

private:
    FrameLog(QQuickWindow* window, QString path, QObject* parent);
    void write();

    QString m_path;
    quint64 m_frames = 0;
    QTimer* m_flush = nullptr;
};

}  // namespace tolveramin
