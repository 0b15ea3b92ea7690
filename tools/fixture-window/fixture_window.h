#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tolveramin::fixture {

// How the lines are drawn. Every field has the default the command line documents.
struct FixtureStyle {
    QColor background{0x20, 0x20, 0x20};
    QColor textColor{Qt::white};
    std::optional<QColor> nameColor;      // none: a "Name:" prefix keeps the text colour
    QString fontFamily = QStringLiteral("DejaVu Sans");
    int pixelSize = 32;
    bool bold = false;
    bool antialias = true;
    QRectF textRect{0.0, 0.0, 1.0, 1.0};  // in fractions of the window's size
    int margin = 24;                      // pixels kept free inside textRect
    Qt::Alignment horizontal = Qt::AlignHCenter;
    Qt::Alignment vertical = Qt::AlignBottom;
    double lineSpacing = 1.25;            // distance of baselines, in pixel sizes
    int outline = 0;                      // pixels; 0 draws none
    QColor outlineColor{Qt::black};
    int shadow = 0;                       // offset right and down in pixels; 0 draws none
    QColor shadowColor{Qt::black};
};

// Length of the "Name:" prefix of `line` (colon included), or 0 when the line has none:
// 1 to 32 characters before the first colon, not all of them blanks.
int namePrefixLength(const QString& line);

// The window itself. Main thread only. The X properties are written once, between the
// native window's creation and its first mapping, so the window manager reads them.
class FixtureWindow final : public QWidget {
public:
    // `lines` is the first picture, number 1. `keepOffScreenCopy`: the window's pixels are
    // kept off screen too (Composite), so reading the window never shows what covers it.
    FixtureWindow(FixtureStyle style, QStringList lines, bool keepOffScreenCopy);

    // Replaces the shown lines; an empty list clears the window. Redraws at once when the
    // window is on screen, otherwise at its first exposure.
    void setLines(QStringList lines);

    // Called after a picture has reached the X server (a round trip after the backing store
    // was flushed), once per change: its number (the first picture is 1) and its lines. A
    // change that was replaced before it could be drawn is not reported.
    std::function<void(int generation, const QStringList& lines)> onShown;

    // Creates the native window and writes _NET_WM_NAME, WM_NAME, WM_CLASS and _NET_WM_PID
    // exactly as given, and asks for the off-screen copy. Returns the X window id; 0 when the platform is not X11.
    quint32 createNativeWindow(const QString& title, const QString& instance, const QString& wmClass);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void announce();

    FixtureStyle m_style;
    QFont m_font;
    QStringList m_lines;
    int m_generation = 1;
    int m_paintedGeneration = 0;
    int m_announcedGeneration = 0;
    bool m_keepOffScreenCopy = true;
};

}  // namespace tolveramin::fixture
