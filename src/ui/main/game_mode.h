#pragma once

#include "ui/main/menu_bar_mark.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tolveramin {

class TrayIcon;

// The tray mode for playing: the main window makes way, the program stays reachable from its
// tray icon (a click opens the mini view beside it) and the icon tells whether reading runs
// and whether a line is spoken.
//
// The main window is hidden once the tray icon is really shown. Where there is no tray (many
// desktops have none), the floating mini view comes up in the top-right corner of the screen
// instead and the main window goes only once that view is up: its expand button brings the
// window back, so the program never ends up without a window and without an icon. Main
// thread.
class GameMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The hub (its isRunning and isSpeaking), the main window and the mini view's window.
    Q_PROPERTY(QObject* reader READ reader WRITE setReader NOTIFY readerChanged)
    Q_PROPERTY(QWindow* mainWindow READ mainWindow WRITE setMainWindow NOTIFY mainWindowChanged)
    Q_PROPERTY(QWindow* miniWindow READ miniWindow WRITE setMiniWindow NOTIFY miniWindowChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The mini view floats in the corner in place of a tray icon that could not be shown.
    Q_PROPERTY(bool floating READ floating NOTIFY floatingChanged)
    // How long the tray may take to give the icon a place before it counts as missing.
    Q_PROPERTY(int settleMs READ settleMs WRITE setSettleMs NOTIFY settleMsChanged)

public:
    using TrayFactory = std::function<std::unique_ptr<TrayIcon>()>;

    // The system's tray.
    explicit GameMode(QObject* parent = nullptr);
    GameMode(TrayFactory tray, QObject* parent = nullptr);
    ~GameMode() override;

    [[nodiscard]] QObject* reader() const { return m_reader; }
    void setReader(QObject* reader);
    [[nodiscard]] QWindow* mainWindow() const { return m_main; }
    void setMainWindow(QWindow* window);
    [[nodiscard]] QWindow* miniWindow() const { return m_mini; }
    void setMiniWindow(QWindow* window);
    [[nodiscard]] bool active() const { return m_tray != nullptr; }
    [[nodiscard]] bool floating() const { return m_floating; }
    [[nodiscard]] int settleMs() const { return m_settleMs; }
    void setSettleMs(int ms);

    // Turns the mode on (again: nothing happens).
    Q_INVOKABLE void enter();
    // Turns it off: the mini view and the icon go, the main window comes back in front.
    Q_INVOKABLE void leave();

    // Where the floating mini view of `size` goes on a screen's free area.
    [[nodiscard]] static QRect panelGeometry(const QRect& available, const QSize& size);
    [[nodiscard]] std::optional<MenuBarMark::State> iconState() const { return m_iconState; }
    [[nodiscard]] TrayIcon* tray() const { return m_tray.get(); }

signals:
    void readerChanged();
    void mainWindowChanged();
    void miniWindowChanged();
    void activeChanged();
    void floatingChanged();
    void settleMsChanged();

private slots:
    void updateIcon();

private:
    void settled();
    void setFloating(bool floating);
    void showPanel();
    void togglePopup();

    TrayFactory m_makeTray;
    QPointer<QObject> m_reader;
    QPointer<QWindow> m_main;
    QPointer<QWindow> m_mini;
    std::unique_ptr<TrayIcon> m_tray;
    std::optional<MenuBarMark::State> m_iconState;
    QMetaObject::Connection m_running, m_speaking;
    QTimer* m_settle = nullptr;
    int m_settleMs = 800;
    bool m_floating = false;
};

}  // namespace tolveramin
