import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design

// One tile of the source card's grid: an icon, a name, a state line and a mark.
SoftButton {
    id: tile
    symbol: "gamecontroller.fill"
    property string name: ""
    property string status: ""
    property string mark: ""
    property bool dimmed: false
    property string tooltip: ""

    implicitHeight: 42
    leftPadding: 9
    rightPadding: 9
    focusPolicy: Qt.NoFocus
    opacity: dimmed ? 0.45 : 1
    background: Rectangle {
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    contentItem: Item {
        implicitHeight: 24
        SymbolIcon {
            id: glyph
            name: tile.symbol
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.left: glyph.right
            anchors.leftMargin: 8
            anchors.right: markItem.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: tile.name
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: tile.status
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.55)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
            }
        }
        Item {
            id: markItem
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            BusyIndicator { anchors.fill: parent; visible: tile.mark === "spinner"; running: visible }
            SymbolIcon { anchors.fill: parent; visible: tile.mark === "check"; name: "checkmark.circle.fill"; color: Theme.chosen }
            SymbolIcon { anchors.centerIn: parent; width: 9; height: 9; visible: tile.mark === "chevron"; name: "chevron.down"; opacity: 0.5 }
        }
    }
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 600
    ToolTip.text: tooltip
}
