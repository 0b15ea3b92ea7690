import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Design

// One field of the card: its title over a rounded text field (hiding what is typed when
// `secure`). `edited` carries each change the user makes; `accepted` is Return.
ColumnLayout {
    id: field
    property string title: ""
    property string text: ""
    property string prompt: ""
    property bool secure: false
    readonly property alias input: input
    signal edited(string text)
    signal accepted()

    spacing: 4
    Layout.fillWidth: true

    Text {
        textFormat: Text.PlainText
        text: field.title
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
        font.weight: Font.Medium
    }
    TextField {
        id: input
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        leftPadding: 12
        rightPadding: 12
        text: field.text
        placeholderText: field.prompt
        echoMode: field.secure ? TextInput.Password : TextInput.Normal
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.body
        background: Rectangle { radius: 10; color: Qt.rgba(1, 1, 1, 0.08) }
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()
    }
}
