#include "app/item_log.h"

#include "core/atomic_file.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tolveramin {
namespace {

// Adds `item` and its children to `out`; `shown` is the part of the window their clipping
// parents leave visible.
void collect(const QQuickItem* item, QRectF shown, QJsonObject& out)
{
    if (!item->isVisible() || item->opacity() <= 0.0) return;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->clip()) shown = shown.intersected(rect);
    const QString name = item->objectName();
    QRectF seen = rect.intersected(shown);
    if (seen.isEmpty()) seen = {};
    if (!name.isEmpty()) {
        out.insert(name, QJsonArray{qRound(seen.x()), qRound(seen.y()), qRound(seen.width()), qRound(seen.height()),
                                    qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height())});
        // A field that hides what is typed (a key) keeps it out of the file too.
        const QVariant echo = item->property("echoMode");
        const QVariant text = item->property("text");
        if (text.typeId() == QMetaType::QString && (!echo.isValid() || echo.toInt() == 0))
            out.insert(QStringLiteral("text:") + name, text.toString());
    }
    for (const QQuickItem* child : item->childItems()) collect(child, shown, out);
}

}  // namespace

ItemLog* ItemLog::fromEnvironment(QQuickWindow* window, QObject* parent)
{
    const QString path = qEnvironmentVariable("TOLVERAMIN_ITEM_LOG");
    if (path.isEmpty() || !window) return nullptr;
    return new ItemLog(window, path, parent);
}

ItemLog::ItemLog(QQuickWindow* window, QString path, QObject* parent)
    : QObject(parent), m_window(window), m_path(std::move(path))
{
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(150);
    connect(m_flush, &QTimer::timeout, this, &ItemLog::write);
    watch(window);
    // The windows the program opens later are watched from when they are first shown.
    qApp->installEventFilter(this);
}

bool ItemLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* window = qobject_cast<QQuickWindow*>(watched)) watch(window);
    return QObject::eventFilter(watched, event);
}

void ItemLog::watch(QQuickWindow* window)
{
    m_watched.removeAll(nullptr);
    if (m_watched.contains(window)) return;
    m_watched.append(window);
    // Emitted on the render thread: the items are read on the main thread shortly after a
    // frame, and a few times a second while frames keep coming.
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_flush->isActive()) m_flush->start();
    }, Qt::QueuedConnection);
}

void ItemLog::write()
{
    QJsonObject items;
    // The main window last, so that its items win a name two windows share.
    for (const QPointer<QQuickWindow>& window : std::as_const(m_watched)) {
        if (!window || window == m_window || !window->isVisible()) continue;
        collect(window->contentItem(), QRectF(0, 0, window->width(), window->height()), items);
    }
    const QRectF whole(0, 0, m_window->width(), m_window->height());
    collect(m_window->contentItem(), whole, items);
    // A test's probe file: a failed write only leaves the last one.
    (void)AtomicFile::write(m_path, QJsonDocument(items).toJson(QJsonDocument::Compact));
}

}  // namespace tolveramin
