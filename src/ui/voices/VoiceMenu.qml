import QtQuick
import QtQuick.Controls
import Tolveramin.Design

// A drop-down of voices: items [{value, text}], the index of the chosen one (-1: none shown).
// Names are data and show as plain text.
ComboBox {
    id: menu
    textRole: "text"
    valueRole: "value"
    font.pixelSize: Theme.caption
    contentItem: Text {
        leftPadding: 8
        rightPadding: menu.indicator ? menu.indicator.width + 4 : 4
        text: menu.currentIndex >= 0 ? menu.displayText : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
    }
    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: menu.width
        highlighted: menu.highlightedIndex === index
        contentItem: Text {
            text: modelData.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
    }
}
