#include "app/frame_log.h"

#include "core/atomic_file.h"

#include <QFile>
#include <QQuickWindow>
#include <QTimer>

namespace tolveramin {

FrameLog* FrameLog::fromEnvironment(QQuickWindow* window, QObject* parent)
{
    const QString path = qEnvironmentVariable("TOLVERAMIN_FRAME_LOG");
    if (path.isEmpty() || !window) return nullptr;
    return new FrameLog(window, path, parent);
}

FrameLog::FrameLog(QQuickWindow* window, QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(200);
    connect(m_flush, &QTimer::timeout, this, &FrameLog::write);
    // Emitted on the render thread: counted there, written from the main thread.
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        ++m_frames;
        if (!m_flush->isActive()) m_flush->start();
    }, Qt::QueuedConnection);
    write();
}

void FrameLog::write()
{
    // A test's probe file: a failed write only leaves the last count.
    (void)AtomicFile::write(m_path, QByteArray::number(m_frames) + '\n');
}

}  // namespace tolveramin
