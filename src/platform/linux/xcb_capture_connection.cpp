/*
 * Wraps one xcb connection: it opens the connection, finds out which extensions it can use, and
 * reads pictures of windows or of the root window as QImage. Replies are mostly collected through
 * waitReply(), which polls so that a deadline or a stop flag can end the wait. grab() builds on
 * this and on a shared memory segment that is kept between calls, and falls back to slower ways of
 * reading where an extension is missing. The object has no lock of its own, so its methods must
 * not run at the same time on several threads.
 */
#include "platform/linux/xcb_capture_connection.h"

#include <QDeadlineTimer>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

#include <cstdlib>
#include <cstring>

namespace tolveramin {

namespace {

constexpr int kReplyTimeoutMs = 1000;
// X error codes that mean the window (or its pixmap) went away or changed state between two
// requests.
constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadPixmap = 4;
constexpr std::uint8_t kBadMatch = 8;
constexpr std::uint8_t kBadDrawable = 9;

bool waylandSession()
{
    // Either variable is enough. It is asked only after a connection has failed, to choose the
    // message, so an XWayland server that works is used like any other.
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
           || qgetenv("XDG_SESSION_TYPE").toLower() == "wayland";
}

Failure noXServer(const QByteArray& display)
{
    // Tested before the empty name, because in a Wayland session advice about DISPLAY would not
    // help the user.
    if (waylandSession()) {
        return Failure{FailureKind::WaylandOnly,
                       QStringLiteral("Захват окон работает только в сеансе X11 или XWayland, а X-сервер "
                                      "недоступен. Войдите в сеанс X11 или включите XWayland и обновите "
                                      "список окон."),
                       QStringLiteral("capture: no X server in a Wayland session (DISPLAY=%1)")
                           .arg(QString::fromLocal8Bit(display))};
    }
    if (display.isEmpty()) {
        return Failure{FailureKind::ServiceUnreachable,
                       QStringLiteral("Экран недоступен: не найден X-сервер (переменная DISPLAY не задана)."),
                       QStringLiteral("capture: DISPLAY is not set")};
    }
    return Failure{FailureKind::ServiceUnreachable,
                   QStringLiteral("Не удаётся подключиться к X-серверу. Проверьте, что графический сеанс "
                                  "запущен, и обновите список окон."),
                   QStringLiteral("capture: cannot connect to X server %1").arg(QString::fromLocal8Bit(display))};
}

}  // namespace

Result<std::unique_ptr<XcbCaptureConnection>> XcbCaptureConnection::open(const QByteArray& display)
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty()) return noXServer(name);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(name.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        // xcb_connect() reports failure through an object in an error state, which has to be
        // released like a working connection.
        if (c) xcb_disconnect(c);
        return noXServer(name);
    }
    std::unique_ptr<XcbCaptureConnection> x(new XcbCaptureConnection);
    // From here on the object owns the connection, so the early returns below close it through the
    // destructor.
    x->m_c = c;

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A display name can pick a screen, as ":0.1" picks screen 1, and one step is made per number.
    // If the server has fewer screens the iterator runs out, and the check below turns that into a
    // failure.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return noXServer(name);
    x->m_root = it.data->root;
    x->m_rootDepth = it.data->root_depth;
    x->m_screenSize = QSize(it.data->width_in_pixels, it.data->height_in_pixels);

    // Sends the three questions together, so the lookups that follow share one round trip instead
    // of waiting for one each. The answers belong to xcb and must not be freed.
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_composite_id);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    // Says only that the server knows the extension. Whether it can reach this machine's memory
    // shows when ensureSegment() attaches the first segment, and the flag is cleared then if it
    // cannot.
    x->m_shm = shm && shm->present;
    x->m_randr = randr && randr->present;
    if (composite && composite->present) {
        // NameWindowPixmap arrived with version 0.2.
        void* error = nullptr;
        auto* version = static_cast<xcb_composite_query_version_reply_t*>(
            x->waitReply(xcb_composite_query_version(c, 0, 2).sequence, &error, kReplyTimeoutMs));
        // Version 0.4 passes through its minor number and 1.0 through its major one, while 0.1
        // fails both. With no reply the flag stays false and grab() reads the window directly.
        x->m_composite = version && (version->major_version > 0 || version->minor_version >= 2);
        std::free(version);
        std::free(error);
    }
    if (x->broken()) return noXServer(name);
    return x;
}

XcbCaptureConnection::~XcbCaptureConnection()
{
    // Must come before the disconnect, because detaching the segment is a request to the server.
    releaseSegment();
    if (m_c) xcb_disconnect(m_c);
}

bool XcbCaptureConnection::broken() const { return !m_c || xcb_connection_has_error(m_c); }

quint32 XcbCaptureConnection::atom(const char* name)
{
    void* error = nullptr;
    // The 0 lets the server create the atom if no one has used the name yet. XCB_ATOM_NONE
    // therefore means that the request failed, not that the name is unknown.
    auto* reply = static_cast<xcb_intern_atom_reply_t*>(waitReply(
        xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name).sequence, &error, kReplyTimeoutMs));
    const quint32 result = reply ? quint32(reply->atom) : quint32(XCB_ATOM_NONE);
    std::free(reply);
    std::free(error);
    return result;
}

// The caller frees both the reply and *error. If both are null, the connection was lost, `stop`
// was set or the time ran out; `timedOut` singles out the last case.
void* XcbCaptureConnection::waitReply(unsigned sequence, void** error, int timeoutMs, bool* timedOut,
                                      const std::atomic<bool>* stop)
{
    *error = nullptr;
    if (timedOut) *timedOut = false;
    // A request may still lie in xcb's output buffer, and polling does not send it. Without the
    // flush the loop could wait for an answer to a question that was never asked.
    xcb_flush(m_c);
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = xcb_get_file_descriptor(m_c);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* e = nullptr;
        // Reads what has arrived without blocking.
        if (xcb_poll_for_reply(m_c, sequence, &reply, &e)) {
            *error = e;
            // Settled, though perhaps not with success: the reply is null when the server answered
            // with an error.
            return reply;
        }
        if (xcb_connection_has_error(m_c)) return nullptr;
        if (stop && stop->load(std::memory_order_acquire)) return nullptr;
        if (deadline.hasExpired()) {
            if (timedOut) *timedOut = true;
            return nullptr;
        }
        // Sleeps until data arrives, but for no more than 10 ms, so that the stop flag and the
        // deadline are looked at again even when the server is silent.
        pollfd waitFor{fd, POLLIN, 0};
        ::poll(&waitFor, 1, 10);
    }
}

void XcbCaptureConnection::redirect(quint32 window)
{
    if (!m_composite) return;
    // Refused only when the window manager's compositor already redirects it by hand; the
    // pixmap exists then anyway.
    xcb_composite_redirect_window(m_c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // No answer is awaited here. An error from this request lands in the event queue, where
    // drainEvents() removes it.
    xcb_flush(m_c);
}

// Nothing here reacts to events, but xcb also queues the errors of unchecked requests with them.
// Without regular draining the queue would grow for as long as a stream runs.
void XcbCaptureConnection::drainEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) std::free(event);
}

Failure XcbCaptureConnection::serverLost(const QString& context)
{
    return Failure{FailureKind::ServiceUnreachable,
                   QStringLiteral("Связь с X-сервером потеряна: захват экрана остановлен."),
                   QStringLiteral("capture: X server connection lost (%1)").arg(context)};
}

Failure XcbCaptureConnection::windowGone(quint32 window)
{
    return Failure{FailureKind::WindowGone, QStringLiteral("Окно закрылось. Выберите источник заново."),
                   QStringLiteral("capture: window 0x%1 gone").arg(window, 0, 16)};
}

// Makes sure the shared segment holds at least `bytes`; false tells grab() to use plain GetImage.
// Any failure clears m_shm, so it is not tried again on this connection.
bool XcbCaptureConnection::ensureSegment(std::size_t bytes)
{
    if (!m_shm) return false;
    // The segment grows but does not shrink: one made for 1920x1080 has 8294400 bytes and also
    // serves a later 800x600 grab, which needs 1920000.
    if (m_segmentBytes >= bytes) return true;
    releaseSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        m_shm = false;
        return false;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        m_shm = false;
        return false;
    }
    const quint32 segment = xcb_generate_id(m_c);
    // Waits for the server's verdict, because a refusal has to be known before any picture is
    // requested into the segment.
    xcb_generic_error_t* error = xcb_request_check(m_c, xcb_shm_attach_checked(m_c, segment, quint32(id), 0));
    // Marked for removal at once: it goes when both sides have detached, also after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error || broken()) {
        // A server on another machine cannot see our memory: plain GetImage from now on.
        std::free(error);
        shmdt(address);
        m_shm = false;
        return false;
    }
    m_segment = segment;
    m_segmentID = id;
    m_segmentAddress = address;
    m_segmentBytes = bytes;
    return true;
}

void XcbCaptureConnection::releaseSegment()
{
    // The address marks whether a segment exists, so calling this twice or before the first grab
    // does nothing.
    if (!m_segmentAddress) return;
    if (!broken()) {
        xcb_shm_detach(m_c, m_segment);
        xcb_flush(m_c);
    }
    shmdt(m_segmentAddress);
    m_segmentAddress = nullptr;
    // The size of 0 makes the next ensureSegment() create a new segment instead of trusting the
    // old one.
    m_segmentBytes = 0;
    m_segmentID = -1;
}

// Reads `region` of the window, or of the root window if none is given; an empty region means all
// of it. Success with the status Idle and a null image means there is nothing to show now, and a
// failure carries the reason. `scaledTo` is a wish that is met only for shrinking, and `same` is
// the picture to compare with.
Result<QImage> XcbCaptureConnection::grab(std::optional<quint32> window, const QRect& region,
                                          FrameStatus& status, const std::atomic<bool>* stop, QSize scaledTo,
                                          const QImage* same)
{
    status = FrameStatus::Complete;
    xcb_drawable_t drawable = m_root;
    QSize size = m_screenSize;
    int depth = m_rootDepth;
    const QString context = window ? QStringLiteral("window 0x%1").arg(*window, 0, 16) : QStringLiteral("screen");
    bool timedOut = false;

    if (window) {
        // Both requests are sent before either answer is awaited, so they share one round trip.
        const unsigned attributesRequest = xcb_get_window_attributes(m_c, *window).sequence;
        const unsigned geometryRequest = xcb_get_geometry(m_c, *window).sequence;
        void* error = nullptr;
        auto* attributes = static_cast<xcb_get_window_attributes_reply_t*>(
            waitReply(attributesRequest, &error, kReplyTimeoutMs, &timedOut, stop));
        const bool gone = error && static_cast<xcb_generic_error_t*>(error)->error_code == kBadWindow;
        std::free(error);
        void* geometryError = nullptr;
        // Skipped when the attributes did not come, so a silent server costs one time-out here and
        // not two.
        auto* geometry = static_cast<xcb_get_geometry_reply_t*>(
            attributes ? waitReply(geometryRequest, &geometryError, kReplyTimeoutMs, &timedOut, stop) : nullptr);
        std::free(geometryError);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (geometry) {
            size = QSize(geometry->width, geometry->height);
            depth = geometry->depth;
        }
        std::free(attributes);
        std::free(geometry);
        // The order matters: a definite answer that the window is gone comes first, then a lost
        // connection, then a slow one. All three arrive here without attributes and would
        // otherwise look like a hidden window.
        if (gone) return windowGone(*window);
        if (broken()) return serverLost(context);
        if (timedOut) return Failure{FailureKind::TimedOut, QString(), QStringLiteral("capture: X server slow")};
        // A wait ended by `stop` also comes out here as Idle, so a caller that passes `stop` has
        // to check it before using the result.
        if (!viewable || size.isEmpty()) {
            status = FrameStatus::Idle;
            return QImage();
        }
    }

    const QRect whole(QPoint(0, 0), size);
    // Cut to the drawable, since the server refuses a request that reaches outside it. For an
    // 800x600 window, (700, 500, 200, 200) becomes (700, 500, 100, 100).
    const QRect r = region.isEmpty() ? whole : region.intersected(whole);
    if (r.isEmpty()) {
        status = FrameStatus::Idle;
        return QImage();
    }
    const xcb_setup_t* setup = xcb_get_setup(m_c);
    bool fourBytes = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // Depth counts the bits that carry colour, not the storage: depth 24 is commonly stored in
        // 32 bits. The copying below counts on four bytes per pixel and rows of width * 4 bytes.
        if (it.data->depth == depth) fourBytes = it.data->bits_per_pixel == 32;
    }
    if (!fourBytes) {
        return Failure{FailureKind::Unsupported,
                       QStringLiteral("Этот экран использует формат пикселей, который программа не умеет читать."),
                       QStringLiteral("capture: depth %1 is not 32 bits per pixel").arg(depth)};
    }

    xcb_pixmap_t pixmap = XCB_NONE;
    if (window && m_composite) {
        // Named anew for each grab, because the server gives a window a new pixmap when it is
        // resized or mapped again, and an old name would keep showing the old picture.
        pixmap = xcb_generate_id(m_c);
        xcb_composite_name_window_pixmap(m_c, *window, pixmap);
        drawable = pixmap;
    } else if (window) {
        drawable = *window;
    }

    // From 1920x1080, a wish for 1280x720 is met here. One for 1920x1200 is not, as it is higher
    // than the source; the picture then comes back at its own size and the caller has to scale it.
    const bool shrink = scaledTo.isValid() && !scaledTo.isEmpty() && scaledTo.width() <= r.width()
                        && scaledTo.height() <= r.height() && scaledTo != r.size();
    const QSize outSize = shrink ? scaledTo : r.size();
    // Room for the region at full size even when shrinking, since the server does not scale. The
    // factors are widened first, so the product is not computed in int.
    const std::size_t bytes = std::size_t(r.width()) * std::size_t(r.height()) * 4;
    const std::uint8_t* source = nullptr;
    void* reply = nullptr;
    void* error = nullptr;
    if (ensureSegment(bytes)) {
        reply = waitReply(xcb_shm_get_image(m_c, drawable, std::int16_t(r.x()), std::int16_t(r.y()),
                                            std::uint16_t(r.width()), std::uint16_t(r.height()), ~0u,
                                            XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0)
                              .sequence,
                          &error, kReplyTimeoutMs, &timedOut, stop);
        // The reply itself carries no pixels here. It tells that the server has finished writing
        // them to the segment, so without it the segment must not be read.
        if (reply) source = static_cast<const std::uint8_t*>(m_segmentAddress);
    } else {
        reply = waitReply(xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(r.x()),
                                        std::int16_t(r.y()), std::uint16_t(r.width()),
                                        std::uint16_t(r.height()), ~0u)
                              .sequence,
                          &error, kReplyTimeoutMs, &timedOut, stop);
        if (reply) {
            auto* plain = static_cast<xcb_get_image_reply_t*>(reply);
            // A reply with fewer bytes than the region needs is treated as no picture, which keeps
            // the copying below from reading past its end.
            if (std::size_t(xcb_get_image_data_length(plain)) >= bytes) source = xcb_get_image_data(plain);
        }
    }
    // Gives up only this name; the window keeps its pixmap. If the naming had failed, this request
    // fails too, and drainEvents() clears away both errors.
    if (pixmap != XCB_NONE) xcb_free_pixmap(m_c, pixmap);
    const std::uint8_t errorCode = error ? static_cast<xcb_generic_error_t*>(error)->error_code : 0;
    std::free(error);

    QImage image;
    if (source) {
        // Each output pixel is the source pixel nearest its centre (all of them when not
        // shrinking); depth-24 pixels leave the fourth byte undefined, and Format_RGB32 wants
        // it opaque.
        const int width = r.width(), height = r.height(), outWidth = outSize.width(), outHeight = outSize.height();
        std::vector<int> columns;
        if (shrink) {
            columns.resize(std::size_t(outWidth));
            // Shrinking 8 columns to 4 picks (1 * 8) / 8 = 1, then 3, 5 and 7. The largest value
            // stays below `width`, as 2 * x + 1 is less than 2 * outWidth. The products are 64
            // bits wide so that they cannot overflow.
            for (int x = 0; x < outWidth; ++x) columns[std::size_t(x)] = int((std::int64_t(2 * x + 1) * width) / (2 * outWidth));
        }
        // Produces one finished output row. Comparing and copying both go through it, so the
        // undefined fourth byte is already set to opaque and cannot make an equal picture look
        // changed.
        auto readRow = [&](int y, std::uint32_t* to) {
            const int row = shrink ? int((std::int64_t(2 * y + 1) * height) / (2 * outHeight)) : y;
            const auto* from = reinterpret_cast<const std::uint32_t*>(source + std::size_t(row) * width * 4);
            if (shrink) {
                for (int x = 0; x < outWidth; ++x) to[x] = from[columns[std::size_t(x)]] | 0xff000000u;
            } else {
                for (int x = 0; x < outWidth; ++x) to[x] = from[x] | 0xff000000u;
            }
        };
        // The same picture as last time is handed back as it was: no new image is made.
        bool unchanged = same && same->size() == outSize && same->format() == QImage::Format_RGB32;
        if (unchanged) {
            // One row of scratch space is enough, and the loop stops at the first row that
            // differs, so a picture that changed near the top costs little extra.
            std::vector<std::uint32_t> line(static_cast<std::size_t>(outWidth));
            for (int y = 0; y < outHeight && unchanged; ++y) {
                readRow(y, line.data());
                unchanged = std::memcmp(line.data(), same->constScanLine(y), std::size_t(outWidth) * 4) == 0;
            }
        }
        if (unchanged) {
            // QImage shares its pixels between copies, so no pixel is copied here.
            image = *same;
        } else {
            image = QImage(outSize, QImage::Format_RGB32);
            for (int y = 0; y < outHeight; ++y) readRow(y, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
        }
    }
    // Not earlier: with plain GetImage the pixels that `source` points to lie inside this reply.
    std::free(reply);
    drainEvents();
    if (source) return image;
    if (broken()) return serverLost(context);
    if (timedOut) return Failure{FailureKind::TimedOut, QString(), QStringLiteral("capture: X server slow")};
    // For a window these errors mean bad timing, so the next grab may work, and if the window has
    // closed its attributes request will say so. For the root window they are real failures.
    if (window && (errorCode == kBadWindow || errorCode == kBadMatch || errorCode == kBadDrawable
                   || errorCode == kBadPixmap)) {
        // Unmapped or resized between the two requests: no picture this time.
        status = FrameStatus::Idle;
        return QImage();
    }
    // Also reached with an error number of 0 when `stop` ended the wait for the picture.
    return Failure{FailureKind::Unknown, QStringLiteral("Не удалось получить изображение окна."),
                   QStringLiteral("capture: grab of %1 failed (X error %2)").arg(context).arg(errorCode)};
}

}  // namespace tolveramin
