/*
 * Tracks two states for QML: whether a window is being moved or resized, and whether a streaming
 * client is in front. Move and resize events reach eventFilter(), which starts a polling timer
 * through noteWindowMotion(); pollTick() ends the motion once things are quiet. The other state is
 * recomputed by updateInactive() when the watch is replaced or reports a change. Signals are sent
 * only when a state flips.
 */
#include "ui/design/window_motion.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QWindow>

#include <array>

namespace tolveramin {
namespace {

// The streaming clients' own ids (this list is kept here on purpose: the reader has its own).
constexpr std::array<const char*, 3> kStreamingClients{
    "com.playstation.RemotePlay", "com.grill.psplay.PXPlay", "com.valvesoftware.SteamLink"};

}  // namespace

WindowMotion::WindowMotion(Clock& clock, FrontmostWatch* watch, std::function<bool()> buttonsDown,
                           QObject* parent)
    : QObject(parent), m_clock(clock), m_buttonsDown(std::move(buttonsDown))
{
    if (!m_buttonsDown)
        m_buttonsDown = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    m_poll.setInterval(int(kPollSeconds * 1000));
    connect(&m_poll, &QTimer::timeout, this, &WindowMotion::pollTick);
    setFrontmostWatch(watch);
}

WindowMotion& WindowMotion::shared()
{
    // Runs once. The application object must exist by the first call, since otherwise the event
    // filter is not installed, then or later.
    static WindowMotion* instance = [] {
        auto* motion = new WindowMotion(Clock::system(), nullptr, {}, qApp);
        if (qApp) qApp->installEventFilter(motion);
        return motion;
    }();
    return *instance;
}

WindowMotion* WindowMotion::create(QQmlEngine*, QJSEngine*)
{
    WindowMotion* motion = &shared();
    // Without this the QML engine could take ownership and delete the shared object.
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    return motion;
}

void WindowMotion::setFrontmostWatch(FrontmostWatch* watch)
{
    if (m_watch) disconnect(m_watch, nullptr, this, nullptr);
    m_watch = watch;
    if (m_watch) connect(m_watch, &FrontmostWatch::changed, this, &WindowMotion::updateInactive);
    // The state is read at once, as the new watch may not signal for a while; with no watch it is
    // false.
    updateInactive();
}

void WindowMotion::updateInactive()
{
    const bool inactive = m_watch && isStreamingClient(m_watch->current());
    if (inactive == m_inactive) return;
    m_inactive = inactive;
    emit inactiveChanged();
}

bool WindowMotion::isStreamingClient(const std::optional<FrontmostApplication>& app)
{
    if (!app) return false;
    for (const char* id : kStreamingClients) {
        const QLatin1StringView client(id);
        if (app->windowClass == client || app->windowInstance == client) return true;
    }
    return false;
}

void WindowMotion::noteWindowMotion()
{
    m_lastMotion = m_clock.now();
    if (!m_moving) {
        m_moving = true;
        emit movingChanged();
    }
    m_poll.start();  // restarts a running poll
}

void WindowMotion::pollTick()
{
    if (!m_moving) {
        m_poll.stop();
        return;
    }
    // Silence alone is not enough: a user who pauses mid-drag still holds the button, so the
    // motion goes on and the timer keeps polling.
    if (secondsBetween(m_lastMotion, m_clock.now()) < kSettleSeconds || m_buttonsDown()) return;
    m_poll.stop();
    m_moving = false;
    emit movingChanged();
}

bool WindowMotion::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWindowType()) {
        // A window that is not on screen yet is being laid out, not moved by the user.
        if (static_cast<QWindow*>(watched)->isExposed()) noteWindowMotion();
    }
    // The event is only observed here and passes on to its window.
    return QObject::eventFilter(watched, event);
}

}  // namespace tolveramin
