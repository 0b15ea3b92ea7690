import QtQuick
import QtQuick.Controls

// A menu entry whose text comes from outside (a window's title, a source's name): shown as
// plain text, so markup in it is neither drawn nor followed (a stock entry would load the
// pictures an <img> in it names).
MenuItem {
    id: item

    contentItem: Text {
        textFormat: Text.PlainText
        readonly property real indicatorPadding: item.checkable && item.indicator ? item.indicator.width + item.spacing : 0
        readonly property real arrowPadding: item.subMenu && item.arrow ? item.arrow.width + item.spacing : 0
        leftPadding: !item.mirrored ? indicatorPadding : arrowPadding
        rightPadding: item.mirrored ? indicatorPadding : arrowPadding
        text: item.text
        font: item.font
        color: item.palette.windowText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }
}
