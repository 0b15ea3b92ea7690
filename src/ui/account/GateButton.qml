import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Design

// The card's main button: the whole width, a small spinner beside the title while busy, and
// no action then.
SoftButton {
    id: button
    property bool busy: false

    Layout.fillWidth: true
    implicitHeight: 38
    enabled: !busy
    focusPolicy: Qt.NoFocus
    fontSize: Theme.callout
    background: Rectangle { radius: 12; color: Qt.rgba(0.54, 0.42, 0.97, 0.85) }
    contentItem: Item {
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                visible: button.busy
                running: visible
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: button.text
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
