/*
 * Lists windows and displays, takes single screenshots and runs capture streams over X11. Listing
 * and screenshots share one lazily opened connection, used under m_lock together with its atoms
 * and its set of redirected windows. A stream instead gets its own thread and connection, and
 * meets the caller only through a shared StreamState: settings go in under one lock, frames and
 * the stop notice go out under another, and the end of the thread is signalled under a third. In
 * both paths a display's picture has this program's own windows painted black before it is handed
 * on.
 */
#include "platform/linux/xcb_capture_backend.h"

#include "platform/linux/xcb_capture_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tolveramin {

namespace {

constexpr int kReplyTimeoutMs = 1000;

// Owns one reply from xcb and frees it at the end of the scope. Keep it in place and pass it by
// reference, since a copy would free the same pointer again.
struct PropertyReply {
    xcb_get_property_reply_t* reply = nullptr;
    ~PropertyReply() { std::free(reply); }
    [[nodiscard]] QByteArray bytes() const
    {
        // A property that is not set still gets a reply, with format 0, so this test covers the
        // unset property as well as one of the wrong type. Callers see an empty result in both
        // cases and after a failed request.
        if (!reply || reply->format != 8) return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    }
    [[nodiscard]] QList<quint32> words() const
    {
        QList<quint32> out;
        if (!reply || reply->format != 32) return out;
        const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is counted in bytes: a list of three windows gives 12, so 12 / 4 = 3 values
        // are read.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) out.push_back(values[i]);
        return out;
    }
};

// Only queues the request and returns its number; receive() collects the answer later. That split
// lets callers send questions about many windows before waiting for the first answer. `words`
// limits the answer in units of four bytes, so the default of 1024 reads at most 4096 bytes and
// cuts a longer value there.
unsigned askProperty(xcb_connection_t* c, quint32 window, quint32 property, quint32 type, quint32 words = 1024)
{
    return xcb_get_property(c, 0, window, property, type, 0, words).sequence;
}

// Errors are dropped on purpose: a window may close between the listing and the question, and an
// empty property is then answer enough. `into` must be fresh, because a reply it already held
// would be overwritten without being freed.
void receive(XcbCaptureConnection& x, unsigned sequence, PropertyReply& into)
{
    void* error = nullptr;
    into.reply = static_cast<xcb_get_property_reply_t*>(x.waitReply(sequence, &error, kReplyTimeoutMs));
    std::free(error);
}

// Every atom costs a round trip of its own, so the set is looked up once per connection and passed
// around. A lookup that fails leaves XCB_ATOM_NONE in its place, which is why
// ensureConnectedLocked() tests the connection after building this.
struct Atoms {
    quint32 clientList, supportingCheck, wmName, utf8, wmPid, windowType, typeNormal, wmState, stateHidden;
    explicit Atoms(XcbCaptureConnection& x)
        : clientList(x.atom("_NET_CLIENT_LIST")),
          supportingCheck(x.atom("_NET_SUPPORTING_WM_CHECK")),
          wmName(x.atom("_NET_WM_NAME")),
          utf8(x.atom("UTF8_STRING")),
          wmPid(x.atom("_NET_WM_PID")),
          windowType(x.atom("_NET_WM_WINDOW_TYPE")),
          typeNormal(x.atom("_NET_WM_WINDOW_TYPE_NORMAL")),
          wmState(x.atom("_NET_WM_STATE")),
          stateHidden(x.atom("_NET_WM_STATE_HIDDEN"))
    {
    }
};

// An EWMH window manager runs when the root's check window names itself too; a window
// manager that died leaves the root's property pointing at a window that is gone.
bool windowManagerRuns(XcbCaptureConnection& x, const Atoms& atoms)
{
    PropertyReply onRoot;
    receive(x, askProperty(x.raw(), x.root(), atoms.supportingCheck, XCB_ATOM_WINDOW), onRoot);
    const QList<quint32> check = onRoot.words();
    if (check.isEmpty()) return false;
    PropertyReply onCheck;
    receive(x, askProperty(x.raw(), check.first(), atoms.supportingCheck, XCB_ATOM_WINDOW), onCheck);
    const QList<quint32> self = onCheck.words();
    return !self.isEmpty() && self.first() == check.first();
}

QList<quint32> topLevelWindows(XcbCaptureConnection& x)
{
    QList<quint32> out;
    void* error = nullptr;
    auto* tree = static_cast<xcb_query_tree_reply_t*>(
        x.waitReply(xcb_query_tree(x.raw(), x.root()).sequence, &error, kReplyTimeoutMs));
    std::free(error);
    if (!tree) return out;
    // The children lie inside the reply's own memory, so they are copied out before the reply is
    // freed.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) out.push_back(children[i]);
    std::free(tree);
    return out;
}

// The windows a capture may list: the window manager's clients, else the root's children.
QList<quint32> candidateWindows(XcbCaptureConnection& x, const Atoms& atoms, bool managed)
{
    if (!managed) return topLevelWindows(x);
    PropertyReply list;
    // The client list gets a larger limit than other properties: 65536 words hold as many window
    // ids, where the default would cut the list after 1024.
    receive(x, askProperty(x.raw(), x.root(), atoms.clientList, XCB_ATOM_WINDOW, 65536), list);
    return list.words();
}

// Where the shown windows of process `pid` lie on the desktop.
QList<QRect> shownWindowsOf(XcbCaptureConnection& x, const Atoms& atoms, qint64 pid)
{
    xcb_connection_t* c = x.raw();
    struct Asked {
        unsigned attributes, geometry, position, pid, state;
    };
    QList<Asked> asked;
    // Whether a window manager runs is asked anew on each call, since one may start or quit while
    // a stream is running. The first loop only sends requests, and the loop below waits for them,
    // so the delay of the round trip is not paid once per window and question.
    for (const quint32 w : candidateWindows(x, atoms, windowManagerRuns(x, atoms)))
        asked.push_back({xcb_get_window_attributes(c, w).sequence, xcb_get_geometry(c, w).sequence,
                         xcb_translate_coordinates(c, w, x.root(), 0, 0).sequence,
                         askProperty(c, w, atoms.wmPid, XCB_ATOM_CARDINAL), askProperty(c, w, atoms.wmState, XCB_ATOM_ATOM)});
    QList<QRect> out;
    for (const Asked& a : asked) {
        void* error = nullptr;
        auto* attributes = static_cast<xcb_get_window_attributes_reply_t*>(x.waitReply(a.attributes, &error, kReplyTimeoutMs));
        std::free(error);
        auto* geometry = static_cast<xcb_get_geometry_reply_t*>(x.waitReply(a.geometry, &error, kReplyTimeoutMs));
        std::free(error);
        auto* position = static_cast<xcb_translate_coordinates_reply_t*>(x.waitReply(a.position, &error, kReplyTimeoutMs));
        std::free(error);
        PropertyReply owner, state;
        receive(x, a.pid, owner);
        receive(x, a.state, state);
        const QList<quint32> pids = owner.words();
        // A window that closed after it was listed has null replies and is skipped here. A window
        // without a process id is skipped too, so it is not counted as belonging to `pid`.
        if (attributes && geometry && position && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && !state.words().contains(atoms.stateHidden) && !pids.isEmpty() && qint64(pids.first()) == pid)
            out.push_back(QRect(position->dst_x, position->dst_y, geometry->width, geometry->height));
        // The replies are freed whether or not the window was taken; free() accepts the null ones.
        std::free(attributes);
        std::free(geometry);
        std::free(position);
    }
    return out;
}

// Fallback name for a window without a class. The kernel ends the text in `comm` with a newline,
// which trimmed() removes, and keeps only a short form of long program names. A process that has
// ended or a pid of 0 gives an empty name.
QString processName(const QString& procRoot, qint64 pid)
{
    if (pid <= 0) return {};
    QFile comm(QStringLiteral("%1/%2/comm").arg(procRoot).arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

QList<CaptureDisplay> displaysOf(XcbCaptureConnection& x)
{
    QList<CaptureDisplay> out;
    if (x.hasRandr()) {
        void* error = nullptr;
        // The last argument, 1, asks for active monitors only.
        auto* monitors = static_cast<xcb_randr_get_monitors_reply_t*>(
            x.waitReply(xcb_randr_get_monitors(x.raw(), x.root(), 1).sequence, &error, kReplyTimeoutMs));
        std::free(error);
        if (monitors) {
            quint32 id = 0;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                // Ids are positions in the server's answer, counted from 0: two monitors of
                // 1920x1080 side by side become 0 at x = 0 and 1 at x = 1920. They are not tied to
                // the hardware, so a changed monitor setup can give the same id to another
                // monitor.
                out.push_back({id++, QRect(it.data->x, it.data->y, it.data->width, it.data->height)});
            }
            std::free(monitors);
        }
    }
    // Without RandR monitors the X screen is the one display.
    if (out.isEmpty()) out.push_back({0, QRect(QPoint(0, 0), x.screenSize())});
    return out;
}

// The part of the root window that a region of a display covers.
QRect displayRegion(const CaptureTarget& target, const QRect& region, const QSize& screen)
{
    // `region` is relative to the display, while the result is relative to the root window. With
    // the display at (1920, 0) and 1920x1080 in size, the region (100, 50, 400, 300) becomes
    // (2020, 50, 400, 300). A part that reaches over the display's edge is cut off, so a
    // neighbouring monitor does not show up in the picture.
    const QRect display(target.origin, target.contentSize.isEmpty() ? screen : target.contentSize);
    return region.isEmpty() ? display : region.translated(target.origin).intersected(display);
}

// One running stream: a thread with its own connection that grabs the region at most once
// per frame interval. The state is shared with the thread, so a thread stuck in a server that
// stopped answering can be left behind without ever calling the sink again.
struct StreamState {
    QByteArray display;
    qint64 ownPid = 0;  // this program: its windows are blacked out of a display's frames
    CaptureTarget target;
    std::mutex lock;  // guards settings and wake-ups
    std::condition_variable wake;
    StreamSettings settings;
    // Atomic because the waits inside grab() read it without holding `lock`.
    std::atomic<bool> stop{false};
    std::mutex deliveryLock;  // held while the sink is called; `closed` stops later calls
    bool closed = false;
    CaptureSink* sink = nullptr;
    // Guards `done`, which the thread sets as its last act, so the stream's destructor can wait
    // for the end with a time limit. A plain join() has no such limit.
    std::mutex exitLock;
    std::condition_variable exited;
    bool done = false;

    void deliverFrame(FrameStatus status, const QImage& image)
    {
        const std::lock_guard guard(deliveryLock);
        if (!closed) sink->frameArrived(status, image);
    }
    // Closing under the same lock makes this the last call the sink gets: a frame or second stop
    // that comes later finds `closed` set.
    void deliverStop(const Failure& why)
    {
        const std::lock_guard guard(deliveryLock);
        if (!closed) sink->streamStopped(why);
        closed = true;
    }
};

// Paints the parts of `windows` (desktop coordinates) that `region` shows black in `image`.
void blackOut(QImage& image, const QRect& region, const QList<QRect>& windows)
{
    for (const QRect& window : windows) {
        // Moves the covered part into image coordinates. For the region (1920, 0, 1920, 1080) and
        // a window at (1800, 100) of 200x50, the overlap is (1920, 100, 80, 50) and lands at (0,
        // 100) in the image. This needs one image pixel per region pixel, four bytes each, so it
        // has to run before any scaling.
        const QRect part = window.intersected(region).translated(-region.topLeft());
        if (part.isEmpty()) continue;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // QRect::right() is the last column inside the rectangle, and std::fill wants the one
            // after it: columns 0 to 79 need the end 80.
            std::fill(line + part.left(), line + part.right() + 1, qRgb(0, 0, 0));
        }
    }
}

// Body of a stream's thread. Each round copies the settings, grabs, delivers a frame or a sign of
// life, and sleeps until the next frame is due. It holds a reference to the state, so the state
// outlives the stream object if the thread has to be left behind.
void runStream(const std::shared_ptr<StreamState>& state)
{
    {
        const QByteArray name = state->settings.threadName.toUtf8().left(15);  // the kernel's limit
        if (!name.isEmpty()) pthread_setname_np(pthread_self(), name.constData());
    }
    // Every way out of this function has to go through here, or the destructor waits out its full
    // two seconds and detaches a thread that has already ended.
    auto finish = [&] {
        const std::lock_guard guard(state->exitLock);
        state->done = true;
        state->exited.notify_all();
    };
    auto opened = XcbCaptureConnection::open(state->display);
    if (!opened) {
        state->deliverStop(opened.failure());
        finish();
        return;
    }
    std::unique_ptr<XcbCaptureConnection> x = std::move(opened.value());
    // Done once before the first grab, since grab() names the window's pixmap and the server keeps
    // one only for a redirected window.
    if (state->target.windowID) x->redirect(*state->target.windowID);
    // A display's frames never show this program's own windows (its texts would be read as
    // the game's): where they lie is asked again every second.
    const std::unique_ptr<Atoms> atoms = state->target.windowID ? nullptr : std::make_unique<Atoms>(*x);
    QList<QRect> ownWindows;
    std::chrono::steady_clock::time_point ownListed{};

    // The last complete picture, in the form the sink received it. It is what later grabs are
    // compared with to find out whether anything changed.
    QImage previous;
    while (!state->stop.load(std::memory_order_acquire)) {
        const auto began = std::chrono::steady_clock::now();
        StreamSettings settings;
        {
            const std::lock_guard guard(state->lock);
            // Copied under the lock, so one round works with one consistent set of values even if
            // update() runs in the middle of it.
            settings = state->settings;
        }
        const double scale = state->target.pixelScale > 0 ? state->target.pixelScale : 1.0;
        // Turns the source rectangle into pixels and rounds outwards, so no partly covered pixel
        // is lost. With a scale of 1.5, (1, 1, 3, 3) becomes (1.5, 1.5, 4.5, 4.5) and then (1, 1,
        // 5, 5). An empty rectangle stays empty, which stands for the whole window or display.
        const QRect region = settings.sourceRect.isEmpty()
                                 ? QRect()
                                 : QRectF(QPointF(settings.sourceRect.topLeft()) * scale,
                                          QSizeF(settings.sourceRect.size()) * scale)
                                       .toAlignedRect();
        QRect grabRegion = region;
        std::optional<quint32> window = state->target.windowID;
        if (!window) {
            // A display is a part of the root window.
            grabRegion = displayRegion(state->target, region, x->screenSize());
        }
        FrameStatus status = FrameStatus::Complete;
        // A window's frames are taken down to the wanted size as they are read; a display's
        // are blacked out first, at full size.
        Result<QImage> frame = atoms ? x->grab(window, grabRegion, status, &state->stop)
                                     : x->grab(window, grabRegion, status, &state->stop, settings.outputSize,
                                               previous.isNull() ? nullptr : &previous);
        // Has to come before the result is looked at: a grab cut short by `stop` can come back as
        // an idle frame or as a failure, and neither should reach the sink.
        if (state->stop.load(std::memory_order_acquire)) break;
        if (!frame) {
            // These kinds will not pass by trying again on this connection, so the stream ends.
            // Others, such as a time-out, leave `previous` alone and the loop tries again at the
            // next frame time.
            const FailureKind kind = frame.failure().kind;
            if (kind == FailureKind::WindowGone || kind == FailureKind::ServiceUnreachable
                || kind == FailureKind::Unsupported) {
                state->deliverStop(frame.failure());
                break;
            }
            // Slow server or a passing error: no frame this time.
        } else if (status == FrameStatus::Idle) {
            // Forgetting the old picture makes the first one after the window returns count as
            // new, even if it looks exactly as it did before.
            previous = QImage();
            state->deliverFrame(FrameStatus::Idle, QImage());
        } else {
            QImage image = std::move(frame.value());
            if (atoms) {
                // Listing the windows takes many requests, so the list is reused for a second
                // instead of being fetched for each frame.
                if (began - ownListed >= std::chrono::seconds(1)) {
                    ownWindows = shownWindowsOf(*x, *atoms, state->ownPid);
                    ownListed = began;
                }
                blackOut(image, grabRegion, ownWindows);
            }
            // Displays arrive here at full size because their own windows had to be painted over
            // first. A window's picture gets here unscaled only when the wanted size is larger in
            // some direction: grab() leaves an 800x600 window as it is when 1920x1080 is wanted.
            if (settings.outputSize.isValid() && !settings.outputSize.isEmpty() && image.size() != settings.outputSize)
                image = image.scaled(settings.outputSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // X has no "nothing changed" of its own: an unchanged picture is only a sign of life,
            // so readers of the stream see a new frame only when the region changed.
            if (image == previous) {
                state->deliverFrame(FrameStatus::Idle, QImage());
            } else {
                previous = image;
                state->deliverFrame(FrameStatus::Complete, image);
            }
        }
        // Counted from the start of the round, so the time spent grabbing is part of the interval.
        // With 0.1 s between frames and a grab of 30 ms the thread sleeps about 70 ms; after a
        // grab of 150 ms the moment has passed and the next round starts at once.
        const auto next = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(settings.minimumFrameInterval));
        std::unique_lock guard(state->lock);
        state->wake.wait_until(guard, next, [&] { return state->stop.load(std::memory_order_acquire); });
    }
    // The connection is closed before the end is announced, so a destructor that sees `done` knows
    // that the server connection is gone too.
    x.reset();
    finish();
}

class XcbCaptureStream final : public CaptureStream {
public:
    explicit XcbCaptureStream(std::shared_ptr<StreamState> state) : m_state(std::move(state))
    {
        // The thread starts at once, so the state must be completely filled in before it is passed
        // to this constructor.
        m_thread = std::thread(runStream, m_state);
    }

    ~XcbCaptureStream() override
    {
        // The flag is set first and the wake-up sent under `lock`. The thread then either sees the
        // flag before it sleeps or is already asleep when the notice comes; without the lock the
        // notice could fall between its check and its sleep.
        m_state->stop.store(true, std::memory_order_release);
        {
            const std::lock_guard guard(m_state->lock);
            m_state->wake.notify_all();
        }
        {
            // From here on the sink is never called again, whatever the thread does.
            const std::lock_guard guard(m_state->deliveryLock);
            // Taking the lock waits for a sink call that is under way, so the sink may be
            // destroyed once this destructor returns. For the same reason a stream must not be
            // destroyed from inside a sink call: that call holds this lock, and the thread would
            // wait for itself.
            m_state->closed = true;
        }
        std::unique_lock guard(m_state->exitLock);
        // Usually short, because the waits inside grab() look at `stop` about every 10 ms.
        const bool ended = m_state->exited.wait_for(guard, std::chrono::seconds(2), [&] { return m_state->done; });
        guard.unlock();
        // A thread caught in a connection attempt to a server that accepts but never answers
        // is left to finish on its own; it holds only the shared state.
        if (ended) m_thread.join();
        else m_thread.detach();
    }

    Result<void> update(const StreamSettings& settings) override
    {
        const std::lock_guard guard(m_state->lock);
        // The thread picks these up when its next round begins; a grab already running finishes
        // with the old ones.
        m_state->settings = settings;
        m_state->wake.notify_all();
        return {};
    }

private:
    std::shared_ptr<StreamState> m_state;
    std::thread m_thread;
};

}  // namespace

// What belongs to the listing connection. The three parts are valid only together: after a
// reconnect the atom numbers may differ and the new connection has redirected nothing yet.
struct XcbCaptureBackend::Connection {
    std::unique_ptr<XcbCaptureConnection> x;
    std::unique_ptr<Atoms> atoms;
    QSet<quint32> redirected;  // windows whose pixmap screenshots read
};

XcbCaptureBackend::XcbCaptureBackend() : XcbCaptureBackend(Options{}) {}

XcbCaptureBackend::XcbCaptureBackend(Options options)
    : m_options(std::move(options)), m_x(std::make_unique<Connection>())
{
    // Opens no connection; the first call that needs one does so through ensureConnectedLocked().
    if (m_options.ownPid == 0) m_options.ownPid = QCoreApplication::applicationPid();
}

XcbCaptureBackend::~XcbCaptureBackend() = default;

// The caller must hold m_lock. A working connection is kept; a broken one is replaced together
// with its atoms and redirected windows, so a call after a server restart recovers by itself.
Result<void> XcbCaptureBackend::ensureConnectedLocked()
{
    if (m_x->x && !m_x->x->broken()) return {};
    m_x->x.reset();
    m_x->atoms.reset();
    m_x->redirected.clear();
    auto opened = XcbCaptureConnection::open(m_options.display.toLocal8Bit());
    if (!opened) return opened.failure();
    m_x->x = std::move(opened.value());
    m_x->atoms = std::make_unique<Atoms>(*m_x->x);
    // If the connection was lost during the lookups, atoms are missing without any error having
    // been raised. Dropping the connection makes the next call start afresh rather than use them.
    if (m_x->x->broken()) {
        m_x->x.reset();
        return XcbCaptureConnection::serverLost(QStringLiteral("atoms"));
    }
    return {};
}

Result<void> XcbCaptureBackend::reconnect()
{
    const std::lock_guard guard(m_lock);
    // Dropped even if it still works. The empty pointer makes ensureConnectedLocked() clear the
    // rest and connect again.
    m_x->x.reset();
    return ensureConnectedLocked();
}

QString XcbCaptureBackend::flatpakAppID(const QString& procRoot, qint64 pid)
{
    if (pid <= 0) return {};
    QFile info(QStringLiteral("%1/%2/root/.flatpak-info").arg(procRoot).arg(pid));
    if (info.open(QIODevice::ReadOnly)) {
        bool inApplication = false;
        while (!info.atEnd()) {
            const QString line = QString::fromUtf8(info.readLine()).trimmed();
            // The section is tracked because a "name=" line counts only under [Application]. There
            // "name=org.example.App" gives "org.example.App", the text after the five characters
            // of "name=".
            if (line.startsWith(u'[')) inApplication = line == QStringLiteral("[Application]");
            else if (inApplication && line.startsWith(QStringLiteral("name=")))
                return line.mid(5).trimmed();
        }
    }
    QFile cgroup(QStringLiteral("%1/%2/cgroup").arg(procRoot).arg(pid));
    if (cgroup.open(QIODevice::ReadOnly)) {
        // Tried when the info file cannot be read or holds no name. The capture takes as much as
        // it can, so hyphens in the id survive: "app-flatpak-org.example.my-app-77.scope" gives
        // "org.example.my-app", and only the last number is split off.
        static const QRegularExpression scope(QStringLiteral("app-flatpak-([A-Za-z0-9_.-]+)-[0-9]+\\.scope"));
        const QRegularExpressionMatch match = scope.match(QString::fromUtf8(cgroup.readAll()));
        if (match.hasMatch()) return match.captured(1);
    }
    return {};
}

Result<CaptureContent> XcbCaptureBackend::content()
{
    const std::lock_guard guard(m_lock);
    if (auto connected = ensureConnectedLocked(); !connected) return connected.failure();
    XcbCaptureConnection& x = *m_x->x;
    const Atoms& atoms = *m_x->atoms;
    xcb_connection_t* c = x.raw();

    const bool managed = windowManagerRuns(x, atoms);
    const QList<quint32> candidates = candidateWindows(x, atoms, managed);

    // All questions about all windows go out at once; the answers are read in order.
    struct Asked {
        quint32 window;
        // Numbers of the nine requests sent for one window. The braces below fill them by
        // position, so the order here and there must stay the same; a swap would cast one kind of
        // reply to another.
        unsigned attributes, geometry, position, netName, name, wmClass, pid, type, state;
    };
    QList<Asked> asked;
    asked.reserve(candidates.size());
    for (const quint32 w : candidates) {
        asked.push_back({w, xcb_get_window_attributes(c, w).sequence, xcb_get_geometry(c, w).sequence,
                         xcb_translate_coordinates(c, w, x.root(), 0, 0).sequence,
                         askProperty(c, w, atoms.wmName, atoms.utf8), askProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY),
                         askProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING), askProperty(c, w, atoms.wmPid, XCB_ATOM_CARDINAL),
                         askProperty(c, w, atoms.windowType, XCB_ATOM_ATOM), askProperty(c, w, atoms.wmState, XCB_ATOM_ATOM)});
    }

    CaptureContent content;
    // A window that closed in the meantime gives null replies. It is left out below, and the
    // listing goes on with the others.
    for (const Asked& a : asked) {
        void* error = nullptr;
        auto* attributes = static_cast<xcb_get_window_attributes_reply_t*>(
            x.waitReply(a.attributes, &error, kReplyTimeoutMs));
        std::free(error);
        auto* geometry = static_cast<xcb_get_geometry_reply_t*>(x.waitReply(a.geometry, &error, kReplyTimeoutMs));
        std::free(error);
        auto* position = static_cast<xcb_translate_coordinates_reply_t*>(
            x.waitReply(a.position, &error, kReplyTimeoutMs));
        std::free(error);
        PropertyReply netName, name, wmClass, pid, type, state;
        receive(x, a.netName, netName);
        receive(x, a.name, name);
        receive(x, a.wmClass, wmClass);
        receive(x, a.pid, pid);
        receive(x, a.type, type);
        receive(x, a.state, state);

        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // A window manager keeps a minimised window in its list, unmapped or marked hidden:
        // it is listed as off screen, so that reading can wait for it to come back.
        if ((viewable || (managed && attributes)) && geometry && position) {
            CaptureWindow window;
            window.windowID = a.window;
            // Some window managers leave a minimised window mapped and only mark it hidden, so
            // being viewable is not enough.
            window.onScreen = viewable && !state.words().contains(atoms.stateHidden);
            window.frame = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
            const QByteArray title = netName.bytes();
            // _NET_WM_NAME was asked for as UTF-8, while the older WM_NAME has no fixed encoding
            // and is read in the local one.
            window.title = title.isEmpty() ? QString::fromLocal8Bit(name.bytes()) : QString::fromUtf8(title);
            // WM_CLASS: instance and class, each ended by a zero byte.
            const QList<QByteArray> classes = wmClass.bytes().split('\0');
            // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty last part, so index 1 is
            // the class. A missing property gives a single part and thus no class.
            const QString className = classes.size() > 1 ? QString::fromUtf8(classes.at(1)) : QString();
            const QList<quint32> pids = pid.words();
            window.pid = pids.isEmpty() ? 0 : qint64(pids.first());
            window.appName = className.isEmpty() ? processName(m_options.procRoot, window.pid) : className;
            const QString flatpak = flatpakAppID(m_options.procRoot, window.pid);
            if (!flatpak.isEmpty()) window.bundleID = flatpak;
            else if (!className.isEmpty()) window.bundleID = className;
            const QList<quint32> types = type.words();
            // Windows without a type count as normal, since many programs set none. Those with
            // override_redirect, such as menus and tooltips, bypass the window manager and do not
            // count.
            window.normal = !attributes->override_redirect && (types.isEmpty() || types.contains(atoms.typeNormal));
            // A pid of 0 means the owner is not known, so it must not match.
            window.own = window.pid != 0 && window.pid == m_options.ownPid;
            content.windows.push_back(window);
        }
        std::free(attributes);
        std::free(geometry);
        std::free(position);
    }
    content.displays = displaysOf(x);
    x.drainEvents();
    // A lost connection makes the remaining replies null, which looks just like windows that
    // closed. Without this test the caller would get a short or empty list as a success.
    if (x.broken()) return XcbCaptureConnection::serverLost(QStringLiteral("listing"));
    return content;
}

Result<std::unique_ptr<CaptureStream>> XcbCaptureBackend::startStream(const CaptureTarget& target,
                                                                      const StreamSettings& settings,
                                                                      CaptureSink& sink)
{
    auto state = std::make_shared<StreamState>();
    state->display = m_options.display.toLocal8Bit();
    state->ownPid = m_options.ownPid;
    state->target = target;
    state->settings = settings;
    // Only the address is kept, so the sink must live until the returned stream has been
    // destroyed.
    state->sink = &sink;
    // The stream connects on its own thread, so a slow server never holds up the caller;
    // a server that cannot be reached is reported through the sink.
    return std::unique_ptr<CaptureStream>(std::make_unique<XcbCaptureStream>(std::move(state)));
}

Result<QImage> XcbCaptureBackend::screenshot(const CaptureTarget& target, const QRect& sourceRect)
{
    const std::lock_guard guard(m_lock);
    if (auto connected = ensureConnectedLocked(); !connected) return connected.failure();
    XcbCaptureConnection& x = *m_x->x;
    // Redirection lasts as long as the connection, so one request per window is enough;
    // ensureConnectedLocked() empties the set when the connection is replaced.
    if (target.windowID && !m_x->redirected.contains(*target.windowID)) {
        x.redirect(*target.windowID);
        m_x->redirected.insert(*target.windowID);
    }
    FrameStatus status = FrameStatus::Complete;
    const QRect region = target.windowID ? sourceRect : displayRegion(target, sourceRect, x.screenSize());
    Result<QImage> image = x.grab(target.windowID, region, status);
    // For a stream an idle frame means trying again later. A single screenshot has no later, so
    // the caller gets an error to show.
    if (image && status == FrameStatus::Idle) {
        return Failure{FailureKind::NotFound, QStringLiteral("Окно сейчас не показано на экране."),
                       QStringLiteral("capture: screenshot of a hidden window")};
    }
    if (image && !target.windowID) blackOut(*image, region, shownWindowsOf(x, *m_x->atoms, m_options.ownPid));
    return image;
}

}  // namespace tolveramin
