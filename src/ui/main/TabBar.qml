import QtQuick
import Tolveramin.Controls
import Tolveramin.Design

// The three tabs of the current mode over the side column.
GlassSurface {
    id: bar
    required property QtObject layout

    radius: 20
    height: 54

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: 4
        spacing: 2
        Repeater {
            model: bar.layout.tabs
            delegate: SoftButton {
                required property var modelData
                required property int index
                objectName: "tab-" + modelData.id
                readonly property bool selected: bar.layout.shownTab === modelData.id
                width: (row.width - 2 * (bar.layout.tabs.length - 1)) / bar.layout.tabs.length
                height: 46
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    radius: 16
                    color: parent.selected ? Qt.rgba(1, 1, 1, 0.15) : "transparent"
                    border.width: parent.selected ? 1 : 0
                    border.color: Qt.rgba(1, 1, 1, 0.22)
                }
                contentItem: Column {
                    spacing: 3
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: modelData.icon
                        width: 14
                        height: 14
                        color: Qt.rgba(1, 1, 1, selected ? 1 : 0.6)
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.title
                        color: Qt.rgba(1, 1, 1, selected ? 1 : 0.6)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption - 1
                        font.weight: selected ? Font.DemiBold : Font.Normal
                    }
                }
                onClicked: bar.layout.tab = modelData.id
            }
        }
    }
}
