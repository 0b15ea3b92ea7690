/*
 * Wraps QSystemTrayIcon so that, where no tray icon can be made, m_icon stays null and the calls
 * do nothing or return empty answers. The QApplication has to exist before construction, since it
 * is looked for only there.
 */
#include "ui/main/system_tray_icon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tolveramin {

SystemTrayIcon::SystemTrayIcon()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setToolTip(QStringLiteral("TOLVERAMIN"));
    // The lambda captures this without a context object; the connection ends with m_icon, which
    // this object owns.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) return;
        if (onActivated) onActivated();
    });
}

// Defined here because the unique_ptr needs the complete QSystemTrayIcon type to delete it.
SystemTrayIcon::~SystemTrayIcon() = default;

void SystemTrayIcon::show()
{
    if (m_icon) m_icon->show();
}

void SystemTrayIcon::hide()
{
    if (m_icon) m_icon->hide();
}

void SystemTrayIcon::setImage(const QImage& image)
{
    // A null image leaves the previous icon in place.
    if (m_icon && !image.isNull()) m_icon->setIcon(QIcon(QPixmap::fromImage(image)));
}

bool SystemTrayIcon::reallyVisible() const
{
    if (!m_icon || !QSystemTrayIcon::isSystemTrayAvailable() || !m_icon->isVisible()) return false;
    // A status notifier host gives no geometry; an XEmbed tray does once it embedded the icon.
    return true;
}

QRect SystemTrayIcon::geometry() const { return m_icon ? m_icon->geometry() : QRect(); }

}  // namespace tolveramin
