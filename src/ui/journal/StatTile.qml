import QtQuick
import Tolveramin.Controls
import Tolveramin.Design

// One figure of the session panel: its value large, what it counts small beneath.
GlassSurface {
    id: tile
    property string value: ""
    property string title: ""

    radius: 14
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        x: 10
        y: 10
        width: tile.width - 20
        spacing: 2
        Text {
            objectName: tile.objectName === "" ? "" : tile.objectName + "Value"
            textFormat: Text.PlainText
            text: L10n.tr(tile.value)
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title + 3
            font.weight: Font.Bold
        }
        Text {
            objectName: tile.objectName === "" ? "" : tile.objectName + "Title"
            textFormat: Text.PlainText
            width: parent.width
            text: L10n.tr(tile.title)
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            elide: Text.ElideRight
        }
    }
}
