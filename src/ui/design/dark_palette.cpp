/*
 * Fills a Qt palette in two passes: first each role for all colour groups, then a few roles again
 * for the disabled group alone. The order matters, because setting a role without a group also
 * overwrites its disabled colour.
 */
#include "ui/design/dark_palette.h"

#include <QColor>

namespace tolveramin {

QPalette darkPalette()
{
    const QColor window(0x1b, 0x1a, 0x24);
    const QColor base(0x24, 0x23, 0x30);
    const QColor button(0x2c, 0x2b, 0x3a);
    const QColor text(Qt::white);
    // White at alpha 110 of 255, about 43 %, so dimmed text takes on some of whatever lies behind
    // it.
    const QColor dimText(255, 255, 255, 110);
    const QColor accent(0x8a, 0x6a, 0xf8);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, button);
    p.setColor(QPalette::ToolTipBase, QColor(0x2c, 0x2b, 0x3a));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x8a, 0x8a));
    // From here to Shadow the shades run from lightest to darkest, the order in which widget
    // styles expect them for raised and sunken edges.
    p.setColor(QPalette::Light, QColor(0x4a, 0x48, 0x5e));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x38, 0x4c));
    p.setColor(QPalette::Mid, QColor(0x2a, 0x29, 0x38));
    p.setColor(QPalette::Dark, QColor(0x12, 0x11, 0x19));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, QColor(0x5a, 0xf0, 0xb0));
    p.setColor(QPalette::LinkVisited, QColor(0x7f, 0xe3, 0xb0));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x24, 0x23, 0x30));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x48, 0x5e));
    return p;
}

}  // namespace tolveramin
