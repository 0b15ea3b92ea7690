import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Sound

// A compact switch of gender chips (♀, ♂, ?) for one gender that its host owns: `selection`
// shows it, a tap reports the chip's gender through `picked`. The signs, tooltips and colours
// come from GenderChips.
GlassSurface {
    id: root
    property var options: ["female", "male", "unknown"]
    property string selection: ""
    signal picked(string gender)

    radius: 13
    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4

    Row {
        id: row
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: GenderChips.chips(root.options)
            delegate: SoftButton {
                id: chip
                required property var modelData
                readonly property bool chosen: modelData.value === root.selection
                objectName: "gender-" + modelData.value
                padding: 0
                focusPolicy: Qt.NoFocus
                implicitWidth: 24
                implicitHeight: 22
                ToolTip.visible: hovered
                ToolTip.text: modelData.tooltip
                ToolTip.delay: 500
                contentItem: Text {
                    text: chip.modelData.sign
                    textFormat: Text.PlainText
                    color: chip.chosen ? "black" : Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    visible: chip.chosen
                    radius: height / 2
                    color: chip.modelData.fill
                }
                onClicked: root.picked(modelData.value)
            }
        }
    }
}
