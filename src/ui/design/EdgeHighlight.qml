import QtQuick
import QtQuick.Shapes
import Tolveramin.Design

// The glint that runs along a surface's edge while the pointer is over it: a turning conic
// gradient seen only through a thin ring just inside the outline. It turns only while the
// pointer moves over the surface and holds still once the pointer rests, so a resting
// pointer leaves nothing on screen that changes. Takes no clicks.
Item {
    id: root
    property real radius: 12
    property real strength: 0.7
    property real period: 16
    property bool hovered: false
    // The pointer moved over the surface a moment ago.
    property bool moving: false
    readonly property alias state: shine

    enabled: false

    EdgeShineState {
        id: shine
        visible: root.hovered
        live: root.hovered && root.moving && !DesignRules.reduceMotion
        strength: root.strength
        Component.onCompleted: apply()
    }

    property real angle: 360 * shine.phase
    NumberAnimation on angle {
        from: 360 * shine.phase
        to: 360 * shine.phase + 360
        duration: root.period * 1000
        loops: Animation.Infinite
        running: true
        paused: !shine.spinning || DesignRules.softwareRenderer
    }

    Shape {
        anchors.fill: parent
        visible: opacity > 0
        opacity: shine.opacity
        Behavior on opacity { enabled: !DesignRules.softwareRenderer; NumberAnimation { duration: shine.fadeMs } }
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillRule: ShapePath.OddEvenFill
            fillGradient: ConicalGradient {
                centerX: root.width / 2
                centerY: root.height / 2
                angle: root.angle
                GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
                GradientStop { position: 0.07; color: Qt.rgba(1, 1, 1, 1) }
                GradientStop { position: 0.2; color: Qt.rgba(1, 1, 1, 0) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
                GradientStop { position: 0.57; color: Qt.rgba(1, 1, 1, 0.55) }
                GradientStop { position: 0.7; color: Qt.rgba(1, 1, 1, 0) }
                GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
            }
            PathSvg { path: DesignRules.ringPath(root.width, root.height, root.radius, 0.6, 1.2) }
        }
    }
}
