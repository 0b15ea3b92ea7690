import QtQuick
import QtQuick.Controls.Basic
import Tolveramin.Controls
import Tolveramin.Design

// The question mark beside a panel's title: pointing at it shows the help text as a tooltip,
// pressing it opens the text in a bubble above it (and pressing again, or clicking away,
// closes it). `text` is Russian; it is shown through L10n.tr.
Item {
    id: hint
    property string text: ""
    property bool shown: false
    readonly property alias bubble: bubble

    implicitWidth: 14
    implicitHeight: 14

    SymbolIcon {
        anchors.centerIn: parent
        width: 11
        height: 11
        name: "questionmark.circle"
        color: Qt.rgba(1, 1, 1, 0.45)
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: hint.shown = !hint.shown }
    ToolTip.visible: hover.hovered && !hint.shown
    ToolTip.text: L10n.tr(hint.text)
    ToolTip.delay: 500

    Popup {
        id: bubble
        visible: hint.shown
        x: (hint.width - width) / 2
        y: -implicitHeight - 6
        width: 280 + leftPadding + rightPadding
        padding: 12
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: hint.shown = false
        contentItem: Text {
            textFormat: Text.PlainText
            text: L10n.tr(hint.text)
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
            horizontalAlignment: Text.AlignLeft
        }
        background: Rectangle {
            radius: 10
            color: "#26242f"
            border.color: Qt.rgba(1, 1, 1, 0.14)
        }
    }
}
