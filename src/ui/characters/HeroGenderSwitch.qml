import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// The card's gender chips, ♀ ? ♂: `selection` shows the confirmed gender ("unknown" when there
// is none), a tap reports the chip's gender through `picked` ("unknown" clears it).
GlassSurface {
    id: root
    property string selection: "unknown"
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
            model: [
                { value: "female", sign: "♀", fill: Qt.rgba(247 / 255, 166 / 255, 216 / 255, 1), tip: "Женский" },
                { value: "unknown", sign: "?", fill: Qt.rgba(1, 1, 1, 0.8), tip: "Пол не задан" },
                { value: "male", sign: "♂", fill: Qt.rgba(142 / 255, 200 / 255, 1, 1), tip: "Мужской" }
            ]
            delegate: SoftButton {
                id: chip
                required property var modelData
                readonly property bool chosen: modelData.value === root.selection
                objectName: "heroGender-" + modelData.value
                padding: 0
                focusPolicy: Qt.NoFocus
                implicitWidth: 24
                implicitHeight: 22
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr(modelData.tip)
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
