import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// The voice menu of one slot of a character: its label is the current voice, its first item
// draws another random voice, the others choose one by hand (which pins it). `menu` is the
// model's map {label, enabled, slot, language, items [{id, title, current}]}; voice names are
// data and show as plain text.
SoftButton {
    id: root
    required property var menu
    required property string characterID
    required property QtObject model
    property string tooltip: ""

    enabled: menu.enabled
    symbol: "waveform"
    text: menu.label
    textFormat: Text.PlainText
    fontSize: Theme.caption
    leftPadding: 8
    rightPadding: 8
    implicitHeight: 26
    focusPolicy: Qt.NoFocus
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 500
    background: GlassSurface { radius: 13 }
    onClicked: popup.popup(root, 0, root.height)

    Menu {
        id: popup
        PlainMenuItem {
            objectName: "heroRandomVoice"
            text: L10n.tr("Другой случайный голос")
            onTriggered: root.model.randomVoice(root.characterID, root.menu.slot, root.menu.language)
        }
        MenuSeparator {}
    }
    // The voices follow the two fixed items.
    Instantiator {
        model: root.menu.items
        delegate: PlainMenuItem {
            required property var modelData
            objectName: "heroVoice-" + modelData.id
            text: modelData.title
            checkable: true
            checked: modelData.current
            onTriggered: root.model.setVoice(root.characterID, root.menu.slot, modelData.id)
        }
        onObjectAdded: (index, object) => popup.insertItem(index + 2, object)
        onObjectRemoved: (index, object) => popup.removeItem(object)
    }
}
