import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design

// The dubbing-language switch: four pill chips on glass, the chosen one lit. `model` is the
// program's DubLanguageSwitchModel (any object with `language` and `chips(compact)`), so every
// tab can show it; `compact` shows only the codes, smaller.
GlassSurface {
    id: control
    required property QtObject model
    property bool compact: false

    radius: compact ? 14 : 17
    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: control.model ? control.model.chips(control.compact) : []
            delegate: SoftButton {
                id: chip
                required property var modelData
                readonly property bool on: control.model !== null && control.model.language === modelData.value
                objectName: "dubLanguage-" + modelData.value
                implicitHeight: control.compact ? 22 : 28
                leftPadding: control.compact ? 7 : 11
                rightPadding: leftPadding
                topPadding: 0
                bottomPadding: 0
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: L10n.tr(modelData.name)
                onClicked: control.model.language = modelData.value
                contentItem: Text {
                    text: L10n.tr(chip.modelData.title)
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, chip.on ? 1 : 0.55)
                    font.family: Theme.fontFamily
                    font.pixelSize: control.compact ? 10 : 12
                    font.weight: chip.on ? Font.Black : Font.Medium
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                }
                background: Rectangle {
                    radius: height / 2
                    color: chip.on ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
                    border.width: chip.on ? 1 : 0
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                    Behavior on color { ColorAnimation { duration: DesignRules.switchMs } }
                }
            }
        }
    }
}
