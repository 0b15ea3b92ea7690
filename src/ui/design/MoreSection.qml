import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// A section that opens and closes under its title; closed each time it is made.
ColumnLayout {
    id: section
    property string title: ""
    property bool open: false
    default property alias content: body.data

    spacing: 10
    Layout.fillWidth: true

    SoftButton {
        symbol: "chevron.right"
        text: L10n.tr(section.title)
        fontSize: Theme.caption
        padding: 0
        focusPolicy: Qt.NoFocus
        contentItem: Row {
            spacing: 6
            SymbolIcon {
                name: "chevron.right"
                width: 10
                height: 10
                rotation: section.open ? 90 : 0
                anchors.verticalCenter: parent.verticalCenter
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
            Text {
                text: L10n.tr(section.title)
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
        }
        onClicked: section.open = !section.open
    }
    ColumnLayout {
        id: body
        visible: section.open
        Layout.fillWidth: true
        spacing: 8
    }
}
