#pragma once

#include "core/clock.h"
#include "platform/frontmost_watch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tolveramin {

// Tells decorative animation when to hold still: `moving` while any window of the program is
// being dragged or resized, `inactive` while a game-streaming client is the frontmost
// application. One shared instance lives for the process. Main thread only.
//
// X11 gives no "drag started" or "drag ended" notice, and while the window manager moves a
// window it holds the pointer, so the program sees neither the buttons nor the release. So
// every move or resize event of one of our windows counts as motion, and motion ends at the
// first poll tick that is at least kSettleSeconds after the last such event with no mouse
// button down that the program can see.
class WindowMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    Q_PROPERTY(bool inactive READ inactive NOTIFY inactiveChanged)
public:
    static constexpr double kPollSeconds = 0.08;
    static constexpr double kSettleSeconds = 0.25;

    // `buttonsDown` tells whether a mouse button is held; by default what Qt knows.
    explicit WindowMotion(Clock& clock, FrontmostWatch* watch = nullptr,
                          std::function<bool()> buttonsDown = {}, QObject* parent = nullptr);

    // The process's instance, watching every window of the application.
    static WindowMotion& shared();
    static WindowMotion* create(QQmlEngine*, QJSEngine*);

    // Given by the application at start, once it has made the desktop's watch.
    void setFrontmostWatch(FrontmostWatch* watch);

    [[nodiscard]] bool moving() const { return m_moving; }
    [[nodiscard]] bool inactive() const { return m_inactive; }
    [[nodiscard]] bool isPolling() const { return m_poll.isActive(); }

    // A window moved or changed size.
    void noteWindowMotion();
    // One tick of the poll (the timer calls it; tests call it with a fake clock).
    void pollTick();

    // Whether the application is one of the game-streaming clients, by exact id.
    [[nodiscard]] static bool isStreamingClient(const std::optional<FrontmostApplication>& app);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void movingChanged();
    void inactiveChanged();

private:
    void updateInactive();

    Clock& m_clock;
    QPointer<FrontmostWatch> m_watch;
    std::function<bool()> m_buttonsDown;
    QTimer m_poll;
    SteadyTime m_lastMotion = kDistantPast;
    bool m_moving = false;
    bool m_inactive = false;
};

}  // namespace tolveramin
