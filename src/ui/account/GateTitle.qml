import QtQuick
import QtQuick.Layouts
import Tolveramin.Design

// The card's head: the program's name, never translated, over the mode's subtitle.
ColumnLayout {
    property string subtitle: ""
    spacing: 6
    Layout.fillWidth: true

    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignHCenter
        text: "TOLVERAMIN"
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 26
        font.weight: Font.Black
        font.letterSpacing: 2
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: parent.subtitle
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.callout
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
