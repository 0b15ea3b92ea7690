#pragma once

#include <QCoreApplication>

// X11 helpers for capture tests: a private Xvfb (for the case without a window manager and for
// a server that goes away and comes back) and plain XCB windows with the properties a
// capture listing reads. Needs xcb and xcb-icccm on the test's link line.

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tolveramin::testing {

inline bool canConnect(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return ok;
}

// An Xvfb of the test's own, without a window manager, on a display number that was free.
// Ended by the test (stop() or the destructor); the same number can be started again.
class PrivateXServer {
public:
    ~PrivateXServer() { stop(); }

    // Xvfb itself picks a free display number and prints it, so tests running side by side
    // never race for one.
    bool start() { return startOn(-1); }

    // Starts again on the number used before.
    bool restart() { return m_number >= 0 && startOn(m_number); }

    // For a test that stops and restarts its server: a number above the ones Xvfb hands out
    // by itself (it counts up from the lowest free one), so no other test takes it while
    // this server is down. Tries a few, since another run may hold one.
    bool startReserved()
    {
        const int base = 400 + int(QCoreApplication::applicationPid() % 200) * 2;
        for (int number = base; number < base + 20; ++number)
            if (startOn(number)) return true;
        return false;
    }

    void stop()
    {
        if (!m_process) return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

    [[nodiscard]] QString display() const { return QStringLiteral(":%1").arg(m_number); }

private:
    bool startOn(int number)
    {
        stop();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x720x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                              QStringLiteral("+extension"), QStringLiteral("Composite")};
        if (number >= 0) arguments.prepend(QStringLiteral(":%1").arg(number));
        else arguments << QStringLiteral("-displayfd") << QStringLiteral("1");
        m_process->start(QStringLiteral("Xvfb"), arguments);
        if (!m_process->waitForStarted(5000)) return false;
        if (number < 0) {
            QByteArray printed;
            waitUntil([&] {
                printed += m_process->readAllStandardOutput();
                return printed.contains('\n') || m_process->state() != QProcess::Running;
            }, 10000);
            bool ok = false;
            number = printed.trimmed().toInt(&ok);
            if (!ok) {
                stop();
                return false;
            }
        }
        m_number = number;
        const QString name = QStringLiteral(":%1").arg(number);
        const bool up = waitUntil([&] { return m_process->state() != QProcess::Running || canConnect(name); }, 10000);
        if (up && m_process->state() == QProcess::Running) return true;
        m_process.reset();
        return false;
    }

    std::unique_ptr<QProcess> m_process;
    int m_number = -1;
};

inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What a test window looks like to a capture listing.
struct TestWindowSpec {
    QString title = QStringLiteral("Test window");
    QString instance = QStringLiteral("testgame");
    QString wmClass = QStringLiteral("TestGame");
    std::optional<quint32> pid = quint32(1);  // not this process unless asked; none: no _NET_WM_PID
    int x = 0, y = 0, width = 640, height = 360;
    quint32 background = 0x202020;
    const char* type = nullptr;              // e.g. "_NET_WM_WINDOW_TYPE_DOCK"
    bool overrideRedirect = false;
    bool map = true;
};

// A plain X window (and its solid child boxes) on a connection of its own. The server paints
// backgrounds by itself, so the window needs no event handling to show its pixels.
class TestWindow {
public:
    TestWindow(const QString& display, const TestWindowSpec& spec)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (!m_c || xcb_connection_has_error(m_c)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const std::uint32_t values[] = {spec.background, spec.overrideRedirect ? 1u : 0u};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, std::int16_t(spec.x),
                          std::int16_t(spec.y), std::uint16_t(spec.width), std::uint16_t(spec.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const QByteArray title = spec.title.toUtf8();
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_NAME"),
                            internAtom(m_c, "UTF8_STRING"), 8, std::uint32_t(title.size()), title.constData());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(title.size()), title.constData());
        const QByteArray wmClass = spec.instance.toUtf8() + '\0' + spec.wmClass.toUtf8() + '\0';
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.constData());
        if (spec.pid) {
            const quint32 pid = *spec.pid;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (spec.type) {
            const xcb_atom_t type = internAtom(m_c, spec.type);
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
        }
        // Ask the window manager to keep the requested position.
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, spec.x, spec.y);
        xcb_icccm_size_hints_set_size(&hints, 1, spec.width, spec.height);
        xcb_icccm_set_wm_normal_hints(m_c, m_window, &hints);
        if (spec.map) xcb_map_window(m_c, m_window);
        sync();
    }

    ~TestWindow()
    {
        if (m_c) xcb_disconnect(m_c);
    }

    [[nodiscard]] bool ok() const { return m_c && !xcb_connection_has_error(m_c); }
    [[nodiscard]] quint32 id() const { return m_window; }

    // A solid box inside the window, at window coordinates.
    void addBox(int x, int y, int width, int height, quint32 colour)
    {
        const xcb_window_t box = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, box, m_window, std::int16_t(x), std::int16_t(y),
                          std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &colour);
        xcb_map_window(m_c, box);
        m_boxes.push_back(box);
        sync();
    }
    void setBoxColour(int index, quint32 colour)
    {
        xcb_change_window_attributes(m_c, m_boxes.at(index), XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(m_c, 0, m_boxes.at(index), 0, 0, 0, 0);
        sync();
    }
    void unmap()
    {
        xcb_unmap_window(m_c, m_window);
        sync();
    }
    void destroy()
    {
        xcb_destroy_window(m_c, m_window);
        sync();
    }
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    QList<xcb_window_t> m_boxes;
};

}  // namespace tolveramin::testing
