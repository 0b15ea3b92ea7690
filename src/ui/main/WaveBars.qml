import QtQuick
import Tolveramin.Main

// Five bars that show whether a line is spoken, in the speaker's colour. The bars take a
// new pose only when they are told something new (a line starts or ends, the colour
// changes): nothing animates on its own, so an idle window draws nothing.
Item {
    id: bars
    property bool active: false
    property color color: "#5AF0B0"
    property real time: PipelineIndicatorModel.waveTime()

    implicitWidth: 26
    implicitHeight: 14
    onActiveChanged: time = PipelineIndicatorModel.waveTime()
    onColorChanged: time = PipelineIndicatorModel.waveTime()

    Row {
        anchors.centerIn: parent
        height: parent.height
        spacing: 2
        Repeater {
            model: 5
            delegate: Rectangle {
                required property int index
                objectName: "waveBar" + index
                anchors.verticalCenter: parent.verticalCenter
                width: 3
                height: bars.height
                radius: 1.5
                color: bars.color
                opacity: bars.active ? 1 : 0.4
                transform: Scale {
                    origin.y: bars.height / 2
                    yScale: PipelineIndicatorModel.waveFactor(bars.time, index, bars.active)
                }
            }
        }
    }
}
