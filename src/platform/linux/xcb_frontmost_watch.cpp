/*
 * Follows the root window's active-window property over a private X connection and turns it into
 * change signals and application names. The constructor connects, looks up the atom, subscribes to
 * property changes and hands the socket to a notifier, so the event loop drives readEvents(). That
 * method only reports that something changed; current() asks the server afresh on each call and
 * caches nothing. When connecting fails, the connection pointer stays null and current() answers
 * none.
 */
#include "platform/linux/xcb_frontmost_watch.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tolveramin {

struct XcbFrontmostWatch::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        // The notifier watches the connection's file descriptor, so it must go before
        // xcb_disconnect() closes that descriptor.
        notifier.reset();
        if (connection) xcb_disconnect(connection);
    }
};

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

}  // namespace

XcbFrontmostWatch::XcbFrontmostWatch(const QString& display, QObject* parent)
    : FrontmostWatch(parent), m_x(std::make_unique<Connection>())
{
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* c = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    // xcb_connect() reports failure through an error state on a non-null object, which still has
    // to be released with xcb_disconnect().
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return;
    }
    m_x->connection = c;
    m_x->root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    m_x->activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_x->root, XCB_CW_EVENT_MASK, &mask);
    // xcb only buffers the attribute change; without this flush the subscription might not reach
    // the server before the event loop goes idle.
    xcb_flush(c);
    m_x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_x->notifier.get(), &QSocketNotifier::activated, this, &XcbFrontmostWatch::readEvents);
}

XcbFrontmostWatch::~XcbFrontmostWatch() = default;

bool XcbFrontmostWatch::isConnected() const { return m_x->connection != nullptr; }

void XcbFrontmostWatch::readEvents()
{
    bool activeChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->connection)) {
        // The top bit of response_type marks events sent by other clients with SendEvent; masking
        // it off treats both kinds alike.
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == m_x->root && notify->atom == m_x->activeWindow) activeChanged = true;
        }
        std::free(event);
    }
    // A closed socket stays readable, so an enabled notifier would keep waking the event loop for
    // nothing.
    if (xcb_connection_has_error(m_x->connection)) m_x->notifier->setEnabled(false);
    // Emitted once after the queue is drained, so several property changes in one batch give a
    // single signal.
    if (activeChanged) emit changed();
}

std::optional<FrontmostApplication> XcbFrontmostWatch::current() const
{
    xcb_connection_t* c = m_x->connection;
    if (!c || m_x->activeWindow == XCB_ATOM_NONE) return std::nullopt;
    xcb_window_t window = 0;
    if (auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_x->root, m_x->activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
        // A missing property still yields a reply, with type none and no data; window then stays 0
        // and the result is none.
        if (reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&window, xcb_get_property_value(reply), sizeof window);
        std::free(reply);
    }
    if (window == 0) return std::nullopt;
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (!reply) return std::nullopt;
    const int length = xcb_get_property_value_length(reply);
    // WM_CLASS is two NUL-terminated strings: the instance, then the class.
    const QByteArray raw(static_cast<const char*>(xcb_get_property_value(reply)), length);
    std::free(reply);
    const QList<QByteArray> parts = raw.split('\0');
    // "term\0Term\0" splits into "term", "Term" and an empty tail. value() gives an empty array
    // for an absent index, so a single string without a NUL is accepted as the instance with an
    // empty class.
    if (parts.isEmpty() || (parts.value(0).isEmpty() && parts.value(1).isEmpty())) return std::nullopt;
    return FrontmostApplication{QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
}

}  // namespace tolveramin
