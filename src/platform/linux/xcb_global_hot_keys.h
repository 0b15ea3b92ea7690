#pragma once

#include "platform/global_hot_keys.h"

#include <QList>
#include <QString>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace tolveramin {

// The shortcuts as passive key grabs on the X server's root window, on a connection of their
// own that the main thread's event loop watches. Each is grabbed with Caps Lock and Num Lock
// in either state, so the locks do not turn a shortcut off.
class XcbGlobalHotKeys final : public GlobalHotKeys {
public:
    // `display` empty: $DISPLAY. The connection is made by the first enable().
    explicit XcbGlobalHotKeys(QString display = {});
    ~XcbGlobalHotKeys() override;

    void enable() override;
    void disable() override;
    [[nodiscard]] bool enabled() const override { return !m_grabs.isEmpty(); }

private:
    struct Grab {
        quint32 id;
        quint8 keycode;
    };
    bool connect();
    void readEvents();

    QString m_display;
    xcb_connection_t* m_c = nullptr;
    quint32 m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Grab> m_grabs;
};

}  // namespace tolveramin
