import QtQuick
import Tolveramin.Design

// The heading of every panel: its symbol and short title, and a question mark with help
// when the panel needs explaining. Texts are Russian and shown through `translate`.
Row {
    id: root
    property string title: ""
    property string icon: ""
    property string hint: ""
    property var translate: function (russian) { return russian }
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
            text: root.translate(root.title)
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
        translate: root.translate
        anchors.verticalCenter: parent.verticalCenter
    }
}
