// The frontmost application as the X server's window manager reports it: real windows under
// the test environment's Xvfb and openbox.
#include "platform/linux/xcb_frontmost_watch.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace tolveramin;

namespace {

// A plain X window with the given WM_CLASS, mapped and made active through the window
// manager as a pager would (_NET_ACTIVE_WINDOW client message, source 2).
class ClientWindow {
public:
    // Uses an X connection of its own, so the server treats the window as another client's. The
    // class is set before mapping, so it is already there when the window manager takes the window
    // over.
    explicit ClientWindow(const QByteArray& instance, const QByteArray& windowClass)
    {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 10, 10, 200, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // WM_CLASS holds two strings, instance then class, each ended by a zero byte: "xterm" and
        // "XTerm" give 12 bytes. The size passed below counts both zeros.
        const QByteArray wmClass = instance + '\0' + windowClass + '\0';
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            wmClass.size(), wmClass.constData());
        xcb_map_window(m_c, m_window);
        // xcb only buffers requests, and no reply is awaited here, so without the flush the window
        // might not appear.
        xcb_flush(m_c);
    }
    // Closing the connection makes the server destroy the window, so it needs no destroy call.
    ~ClientWindow() { xcb_disconnect(m_c); }

    void activate()
    {
        const char* name = "_NET_ACTIVE_WINDOW";
        // The 0 means the atom is created if it does not exist yet. The call blocks for the reply,
        // which the caller owns and frees once the atom is copied into the event.
        auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = reply->atom;
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        std::free(reply);
        // The message goes to the root window, not to the client's own: the window manager listens
        // there with these substructure masks, and event.window tells it which window to activate.
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

}  // namespace

TEST(XcbFrontmostWatch, ReportsTheActiveWindowsClassAndItsChanges)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
    XcbFrontmostWatch watch;
    ASSERT_TRUE(watch.isConnected());
    QSignalSpy changed(&watch, &FrontmostWatch::changed);

    ClientWindow steam("SteamLink", "com.valvesoftware.SteamLink");
    QTest::qWait(200);  // let the window manager map it
    steam.activate();
    // The wait runs the event loop while it polls, since activation passes through the window
    // manager and arrives at no fixed time.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto app = watch.current();
        return app && app->windowClass == "com.valvesoftware.SteamLink";
    }, 5000));
    // At least one, not exactly one: mapping and activating may each move the focus.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(watch.current()->windowInstance, "SteamLink");

    // Taken before the second window exists, because its mapping alone may cause the change;
    // counted later, that notice would be missed and the final comparison could fail.
    const int before = changed.count();
    ClientWindow other("xterm", "XTerm");  // openbox may already focus it when it maps
    QTest::qWait(200);
    other.activate();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto app = watch.current();
        return app && app->windowClass == "XTerm";
    }, 5000));
    EXPECT_GT(changed.count(), before);
}

TEST(XcbFrontmostWatch, WithoutAServerReportsNothing)
{
    // No server is expected at this display number, so the connection fails; the object must still
    // be usable and answer with an empty optional.
    XcbFrontmostWatch watch(QStringLiteral(":9999"));
    EXPECT_FALSE(watch.isConnected());
    EXPECT_EQ(watch.current(), std::nullopt);
}
