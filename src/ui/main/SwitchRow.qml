import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// A setting's switch with a title and, under it, what the setting does.
RowLayout {
    id: row
    property string title: ""
    property string detail: ""
    property bool checked: false
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Text {
            textFormat: Text.PlainText
            text: L10n.tr(row.title)
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        Text {
            textFormat: Text.PlainText
            visible: row.detail !== ""
            Layout.fillWidth: true
            text: L10n.tr(row.detail)
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
    }
    Switch {
        objectName: "switch"
        checked: row.checked
        focusPolicy: Qt.NoFocus
        scale: 0.75
        onToggled: row.toggled(checked)
    }
}
