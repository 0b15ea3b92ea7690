/*
 * Runs a timed handover from the main window to a tray icon and back. enter() makes the icon,
 * follows the reader's signals and starts a one-shot timer; when it fires, settled() decides from
 * what the tray then reports whether the mini view has to come up and whether the main window may
 * hide. m_tray doubles as the on/off state, so steps that need an icon test it first. The reader
 * has to be set before enter(), which is where its signals are connected.
 */
#include "ui/main/game_mode.h"

#include "core/diagnostics.h"
#include "ui/main/system_tray_icon.h"
#include "ui/main/tray_icon.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace tolveramin {

GameMode::GameMode(QObject* parent)
    : GameMode([] { return std::unique_ptr<TrayIcon>(std::make_unique<SystemTrayIcon>()); }, parent)
{
}

GameMode::GameMode(TrayFactory tray, QObject* parent) : QObject(parent), m_makeTray(std::move(tray))
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, &GameMode::settled);
}

// Defaulted here because destroying the unique_ptr needs the whole TrayIcon type, which the header
// only forward-declares.
GameMode::~GameMode() = default;

void GameMode::setReader(QObject* reader)
{
    if (m_reader == reader) return;
    m_reader = reader;
    emit readerChanged();
}

void GameMode::setMainWindow(QWindow* window)
{
    if (m_main == window) return;
    m_main = window;
    emit mainWindowChanged();
}

void GameMode::setMiniWindow(QWindow* window)
{
    if (m_mini == window) return;
    m_mini = window;
    emit miniWindowChanged();
}

void GameMode::setSettleMs(int ms)
{
    if (m_settleMs == ms) return;
    m_settleMs = ms;
    emit settleMsChanged();
}

void GameMode::enter()
{
    if (m_tray) return;
    // A new icon has no picture yet; with the old state kept, updateIcon() could find nothing
    // changed and skip setImage().
    m_iconState.reset();
    m_tray = m_makeTray();
    m_tray->onActivated = [this] { togglePopup(); };
    if (m_reader) {
        // Connected by name since the reader is held as a plain QObject, so updateIcon() must stay
        // declared as a slot.
        m_running = connect(m_reader, SIGNAL(isRunningChanged()), this, SLOT(updateIcon()));
        m_speaking = connect(m_reader, SIGNAL(isSpeakingChanged()), this, SLOT(updateIcon()));
    }
    updateIcon();
    m_tray->show();
    emit activeChanged();
    m_settle->start(m_settleMs);
}

void GameMode::settled()
{
    if (!m_tray) return;
    const bool visible = m_tray->reallyVisible();
    const QRect r = m_tray->geometry();
    Diagnostics::write(QStringLiteral("tray item frame=(%1, %2, %3, %4) visible=%5")
                           .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(visible ? QStringLiteral("true") : QStringLiteral("false")));
    // Without a tray the floating mini view is the way back, so the main window can go too.
    if (!visible) showPanel();
    if (m_main && (visible || (m_mini && m_mini->isVisible()))) m_main->hide();
    setFloating(!visible && m_mini && m_mini->isVisible());
}

void GameMode::setFloating(bool floating)
{
    if (m_floating == floating) return;
    m_floating = floating;
    emit floatingChanged();
}

void GameMode::leave()
{
    // Stopped first, so that leaving within the waiting time is not followed by settled() hiding
    // the main window again.
    m_settle->stop();
    setFloating(false);
    if (m_mini) m_mini->hide();
    disconnect(m_running);
    disconnect(m_speaking);
    if (m_tray) {
        m_tray->hide();
        m_tray.reset();
        emit activeChanged();
    }
    if (m_main) {
        m_main->show();
        m_main->raise();
        m_main->requestActivate();
    }
}

QRect GameMode::panelGeometry(const QRect& available, const QSize& size)
{
    // QRect::right() is the last column inside, hence the + 1: on a 1920 wide area at 0, 0 a view
    // 300 wide starts at 1920 - 300 - 16 = 1604, 12 down.
    return {available.right() + 1 - size.width() - 16, available.top() + 12, size.width(), size.height()};
}

void GameMode::showPanel()
{
    if (!m_mini) return;
    QScreen* screen = m_main && m_main->screen() ? m_main->screen() : QGuiApplication::primaryScreen();
    if (screen) m_mini->setGeometry(panelGeometry(screen->availableGeometry(), m_mini->size()));
    m_mini->show();
    m_mini->raise();
}

void GameMode::togglePopup()
{
    if (!m_mini) return;
    if (m_mini->isVisible()) {
        m_mini->hide();
        return;
    }
    // Beside the icon when the tray says where it is, else in the screen's corner.
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (icon.isEmpty() || !screen) {
        showPanel();
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = m_mini->size();
    // Centred under the icon but kept 8 inside the area: with a 1920 × 1040 area, a 300 × 80 view
    // and an icon at (1800, 1040) of 24 × 40, the centred 1661 becomes 1611. Below the icon would
    // be 1087, past the area's end, so y flips to 1040 - 80 - 8 = 952.
    int x = std::clamp(icon.center().x() - size.width() / 2, area.left() + 8, area.right() - size.width() - 8);
    int y = icon.bottom() + 8;
    if (y + size.height() > area.bottom()) y = icon.top() - size.height() - 8;
    m_mini->setGeometry(x, y, size.width(), size.height());
    m_mini->show();
    m_mini->raise();
    m_mini->requestActivate();
}

void GameMode::updateIcon()
{
    if (!m_tray) return;
    const bool running = m_reader && m_reader->property("isRunning").toBool();
    const bool speaking = m_reader && m_reader->property("isSpeaking").toBool();
    const MenuBarMark::State state = MenuBarMark::stateFor(running, speaking);
    if (m_iconState == state) return;
    m_iconState = state;
    m_tray->setImage(MenuBarMark::image(state));
}

}  // namespace tolveramin
