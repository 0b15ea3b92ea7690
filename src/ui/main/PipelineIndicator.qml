import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// How far the current line has come: seen, read as text, translated, voiced, then the wave
// bars of the speaking line.
GlassSurface {
    id: indicator
    required property QtObject reader
    required property QtObject settings

    readonly property var stages: PipelineIndicatorModel.stages(reader.pipeline, settings.dubLanguage)
    objectName: "pipelineIndicator"
    radius: 14
    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: indicator.stages
            delegate: Row {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: modelData.lit ? Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1) : Qt.rgba(1, 1, 1, 0.25)
                    Behavior on color { enabled: !DesignRules.softwareRenderer; ColorAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.tr(modelData.label)
                    color: Theme.text
                    opacity: modelData.lit ? 1 : 0.5
                    Behavior on opacity { enabled: !DesignRules.softwareRenderer; NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                }
            }
        }
        WaveBars {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 14
            active: indicator.reader.isSpeaking
            color: PipelineIndicatorModel.barColor(indicator.reader.speakerTint)
        }
    }
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: L10n.tr(PipelineIndicatorModel.tooltip(reader.pipeline))
}
