#include "fixture_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <qguiapplication_platform.h>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tolveramin::fixture {
namespace {

// The longest name a subtitle puts before its colon; longer text before a colon is a
// sentence that happens to contain one ("Remember what he said: …").
constexpr int kMaxNameLength = 32;

xcb_connection_t* x11Connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void writeProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t type, const QByteArray& bytes)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<uint32_t>(bytes.size()), bytes.constData());
}

// Asks the server to keep the window's pixels in storage of their own (automatic
// redirection: the server still draws them on screen). Reading the window then gives its
// own picture even where other windows cover it, as under a compositing window manager;
// tests running side by side on one X server would otherwise see each other's windows.
void redirectToOffScreenStorage(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_composite_id);
    if (!extension || !extension->present) {
        std::fputs("tolveramin-fixture-window: no Composite extension; covered parts read as what covers them\n", stderr);
        return;
    }
    std::free(xcb_composite_query_version_reply(connection, xcb_composite_query_version(connection, 0, 4), nullptr));
    xcb_composite_redirect_window(connection, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
}

// One drawn piece of a line: the name prefix or the rest, with its own colour.
struct Run {
    QPoint baseline;
    QString text;
    QColor color;
};

}  // namespace

int namePrefixLength(const QString& line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon <= 0) return 0;
    const QString name = line.left(colon);
    if (name.trimmed().isEmpty() || name.toUcs4().size() > kMaxNameLength) return 0;
    return static_cast<int>(colon + 1);
}

FixtureWindow::FixtureWindow(FixtureStyle style, QStringList lines, bool keepOffScreenCopy)
    : m_style(std::move(style))
    , m_lines(std::move(lines))
    , m_keepOffScreenCopy(keepOffScreenCopy)
{
    m_font = QFont(m_style.fontFamily);
    m_font.setPixelSize(m_style.pixelSize);
    m_font.setBold(m_style.bold);
    m_font.setStyleStrategy(m_style.antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    // The window paints every pixel itself; no system background flashes in between.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void FixtureWindow::setLines(QStringList lines)
{
    m_lines = std::move(lines);
    ++m_generation;
    if (isVisible()) repaint();
}

quint32 FixtureWindow::createNativeWindow(const QString& title, const QString& instance,
                                          const QString& wmClass)
{
    const auto window = static_cast<xcb_window_t>(winId());
    xcb_connection_t* connection = x11Connection();
    if (!connection) return 0;

    // Written here rather than through setWindowTitle: Qt would treat "[*]" in the title
    // as its modified-marker and drop it, and would pick WM_CLASS from the program name.
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    const QByteArray title8 = title.toUtf8();
    writeProperty(connection, window, internAtom(connection, "_NET_WM_NAME"), utf8, title8);
    writeProperty(connection, window, XCB_ATOM_WM_NAME, utf8, title8);
    const QByteArray classes = instance.toUtf8() + '\0' + wmClass.toUtf8() + '\0';
    writeProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, classes);
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        internAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    if (m_keepOffScreenCopy) redirectToOffScreenStorage(connection, window);
    xcb_flush(connection);
    return window;
}

void FixtureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_style.antialias);
    painter.setRenderHint(QPainter::TextAntialiasing, m_style.antialias);
    painter.fillRect(rect(), m_style.background);
    painter.setFont(m_font);

    const QFontMetrics metrics(m_font);
    const QRectF& f = m_style.textRect;
    const QRect area = QRect(qRound(f.x() * width()), qRound(f.y() * height()),
                             qRound(f.width() * width()), qRound(f.height() * height()))
                           .adjusted(m_style.margin, m_style.margin, -m_style.margin, -m_style.margin);
    const int pitch = qRound(m_style.lineSpacing * m_style.pixelSize);
    const int count = static_cast<int>(m_lines.size());
    const int blockHeight = count > 0 ? (count - 1) * pitch + metrics.height() : 0;
    int top = area.top();
    if (m_style.vertical & Qt::AlignBottom) top = area.bottom() + 1 - blockHeight;
    else if (m_style.vertical & Qt::AlignVCenter) top = area.top() + (area.height() - blockHeight) / 2;

    QList<Run> runs;
    for (int i = 0; i < count; ++i) {
        const QString& line = m_lines.at(i);
        const int prefix = m_style.nameColor ? namePrefixLength(line) : 0;
        const QString name = line.left(prefix);
        const QString rest = line.mid(prefix);
        const int nameWidth = metrics.horizontalAdvance(name);
        const int lineWidth = nameWidth + metrics.horizontalAdvance(rest);
        int x = area.left();
        if (m_style.horizontal & Qt::AlignRight) x = area.right() + 1 - lineWidth;
        else if (m_style.horizontal & Qt::AlignHCenter) x = area.left() + (area.width() - lineWidth) / 2;
        const int baseline = top + i * pitch + metrics.ascent();
        if (!name.isEmpty()) runs.append({QPoint(x, baseline), name, *m_style.nameColor});
        if (!rest.isEmpty()) runs.append({QPoint(x + nameWidth, baseline), rest, m_style.textColor});
    }

    // Layers over all runs, so a shadow or outline never covers a neighbouring letter.
    if (m_style.shadow > 0) {
        painter.setPen(m_style.shadowColor);
        for (const Run& run : runs)
            painter.drawText(run.baseline + QPoint(m_style.shadow, m_style.shadow), run.text);
    }
    if (m_style.outline > 0) {
        const QPen pen(m_style.outlineColor, 2 * m_style.outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (const Run& run : runs) {
            QPainterPath path;
            path.addText(run.baseline, m_font, run.text);
            painter.strokePath(path, pen);
        }
    }
    for (const Run& run : runs) {
        painter.setPen(run.color);
        painter.drawText(run.baseline, run.text);
    }

    m_paintedGeneration = m_generation;
    // The backing store is flushed after this function returns; report from the event loop.
    QTimer::singleShot(0, this, [this] { announce(); });
}

void FixtureWindow::announce()
{
    if (m_paintedGeneration <= m_announcedGeneration) return;
    m_announcedGeneration = m_paintedGeneration;
    // A round trip: once the server answers, it has handled the flushed picture, so a
    // screenshot taken after the report shows it.
    if (xcb_connection_t* connection = x11Connection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (onShown) onShown(m_announcedGeneration, m_lines);
}

}  // namespace tolveramin::fixture
