import QtQuick
import Tolveramin.Controls
import Tolveramin.Design

// The heading of every panel: its symbol and short title, and a question mark with help
// when the panel needs explaining. Texts are Russian; they are shown through L10n.tr.
Row {
    id: root
    property string title: ""
    property string icon: ""
    property string hint: ""
    readonly property alias hintButton: hintButton

    spacing: 6

    Row {
        spacing: 5
        anchors.verticalCenter: parent.verticalCenter
        SymbolIcon {
            visible: root.icon !== ""
            name: root.icon
            width: Theme.subheadline + 1
            height: width
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: L10n.tr(root.title)
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Hint {
        id: hintButton
        visible: root.hint !== ""
        text: root.hint
        anchors.verticalCenter: parent.verticalCenter
    }
}
