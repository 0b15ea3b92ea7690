/*
 * Grabs each shortcut's key on the root window and turns the resulting key presses into calls of
 * the action handler. enable() connects on demand and records in m_grabs the shortcuts whose every
 * lock state was granted; readEvents(), run by the socket notifier, matches presses against that
 * list. disable() gives the keys back but keeps the connection for the next enable(). If the
 * server is lost, connection and grabs are dropped together, so a later enable() starts anew.
 */
#include "platform/linux/xcb_global_hot_keys.h"

#include "core/diagnostics.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace tolveramin {

namespace {

constexpr quint16 kModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;  // Control and Alt
// Caps Lock and Num Lock (Mod2 on every common layout) in each state.
constexpr std::array<quint16, 4> kLockStates{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

XcbGlobalHotKeys::XcbGlobalHotKeys(QString display) : m_display(std::move(display)) {}

XcbGlobalHotKeys::~XcbGlobalHotKeys()
{
    m_notifier.reset();
    if (m_c) xcb_disconnect(m_c);
}

bool XcbGlobalHotKeys::connect()
{
    if (m_c && !xcb_connection_has_error(m_c)) return true;
    // A broken connection from earlier is torn down first, notifier before descriptor, so that the
    // new one never shares its state.
    m_notifier.reset();
    if (m_c) xcb_disconnect(m_c);
    const QByteArray name = m_display.toLocal8Bit();
    m_c = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (xcb_connection_has_error(m_c)) {
        Diagnostics::write(QStringLiteral("hotkeys: no X server, shortcuts not registered"));
        xcb_disconnect(m_c);
        m_c = nullptr;
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
    return true;
}

void XcbGlobalHotKeys::enable()
{
    // enabled() is true as soon as one shortcut is held, so a repeated call does not retry those
    // that were refused; if none was granted, it tries them all again.
    if (enabled() || !connect()) return;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_c);
    for (const Shortcut& s : kShortcuts) {
        const QString name = QStringLiteral("Ctrl+Alt+") + QLatin1Char(s.letter);
        // Keysyms of Latin letters equal their character codes, and the unshifted key carries the
        // lowercase one: 'S' (0x53) becomes 's' (0x73).
        xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(s.letter - 'A' + 'a')) : nullptr;
        const xcb_keycode_t code = codes ? codes[0] : XCB_NO_SYMBOL;
        std::free(codes);
        if (code == XCB_NO_SYMBOL) {
            Diagnostics::write(QStringLiteral("hotkey %1 not registered: no key for the letter").arg(name));
            continue;
        }
        int refused = 0;
        for (const quint16 locks : kLockStates) {
            // The checked request waits for the server's verdict, so a refusal is known here
            // instead of arriving later as an error event.
            xcb_generic_error_t* error = xcb_request_check(
                m_c, xcb_grab_key_checked(m_c, 1, m_root, kModifiers | locks, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error && !refused) refused = error->error_code;
            std::free(error);
        }
        if (refused) {
            // Another program holds it: none of its lock states stays grabbed.
            for (const quint16 locks : kLockStates) xcb_ungrab_key(m_c, code, m_root, kModifiers | locks);
            xcb_flush(m_c);
            Diagnostics::write(QStringLiteral("hotkey %1 not registered: %2").arg(name).arg(refused));
            continue;
        }
        // Reached only when all four lock states were granted, which lets disable() release all
        // four for every entry.
        m_grabs.append({s.id, code});
    }
    if (symbols) xcb_key_symbols_free(symbols);
    xcb_flush(m_c);
}

void XcbGlobalHotKeys::disable()
{
    if (!m_c) return;
    for (const Grab& g : std::as_const(m_grabs))
        for (const quint16 locks : kLockStates) xcb_ungrab_key(m_c, g.keycode, m_root, kModifiers | locks);
    m_grabs.clear();
    xcb_flush(m_c);
}

void XcbGlobalHotKeys::readEvents()
{
    if (!m_c) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            for (const Grab& g : std::as_const(m_grabs)) {
                // The state also carries the lock bits, so only Ctrl and Alt are compared: with
                // both locks on it is 0x1E, and 0x1E & 0x0C is still 0x0C.
                if (g.keycode != press->detail || (press->state & kModifiers) != kModifiers) continue;
                if (action) action(g.id);
                // Leaving right after the handler means the loop does not touch m_grabs again,
                // even if the handler called disable().
                break;
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_c)) {
        // The server went away: the grabs went with it.
        m_notifier.reset();
        xcb_disconnect(m_c);
        m_c = nullptr;
        m_grabs.clear();
    }
}

}  // namespace tolveramin
