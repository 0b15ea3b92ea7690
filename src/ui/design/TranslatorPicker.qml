import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The four translator chips: the current one in black on white (also while its key is
// gone), a cloud chip without its key disabled with the key hint as its tooltip.
RowLayout {
    id: root
    // The translator choice's model (its chips, choice, note and hint).
    required property QtObject model

    spacing: 4

    Repeater {
        model: root.model.chips
        delegate: Item {
            id: slot
            required property var modelData
            readonly property bool current: modelData.value === root.model.choice
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 24
            // On the slot, not the chip: a disabled chip takes no hover of its own.
            HoverHandler { id: hover }
            ToolTip.visible: hover.hovered && modelData.tooltip !== ""
            ToolTip.text: modelData.tooltip
            ToolTip.delay: 300

            SoftButton {
                id: chip
                objectName: "translator-" + slot.modelData.value
                anchors.fill: parent
                padding: 0
                enabled: slot.modelData.available
                focusPolicy: Qt.NoFocus
                // The text alone shows a chip that cannot be taken; the current one stays readable.
                opacity: 1
                contentItem: Text {
                    text: L10n.tr(slot.modelData.title)
                    textFormat: Text.PlainText
                    color: slot.current ? "black" : Qt.rgba(1, 1, 1, slot.modelData.available ? 0.8 : 0.35)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    font.weight: slot.current ? Font.DemiBold : Font.Normal
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.round(Theme.caption * 0.8)
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: height / 2
                    color: slot.current ? "white" : Qt.rgba(1, 1, 1, 0.08)
                }
                onClicked: root.model.choice = slot.modelData.value
            }
        }
    }
}
