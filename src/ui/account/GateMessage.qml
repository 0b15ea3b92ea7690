import QtQuick
import QtQuick.Layouts
import Tolveramin.Design

// The card's message: green for a success, orange for a problem; nothing without one.
Text {
    textFormat: Text.PlainText
    property bool good: false
    Layout.fillWidth: true
    visible: text !== ""
    color: good ? "#5fd68a" : "#ffa14a"
    font.family: Theme.fontFamily
    font.pixelSize: Theme.caption
    wrapMode: Text.WordWrap
}
