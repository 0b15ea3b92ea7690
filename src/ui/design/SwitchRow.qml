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

    // The texts wrap and the row grows in height: a long title («Показувати рамку під час
    // налаштування») would otherwise widen the card and push the switch out of sight.
    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        spacing: 1
        Text {
            objectName: row.objectName !== "" ? row.objectName + "Title" : ""
            Layout.fillWidth: true
            text: L10n.tr(row.title)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        Text {
            visible: row.detail !== ""
            Layout.fillWidth: true
            text: L10n.tr(row.detail)
            textFormat: Text.PlainText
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
