import QtQuick
import QtQuick.Shapes
import Tolveramin.Design

// A frosted glass panel: a veil over the backdrop with a faint light gradient, a thin bright
// rim, and a glint along the edge while the pointer is over it. Corners are rounded by
// `radius`, but never more than 20; the glint of larger surfaces is brighter. Children are
// the panel's content, drawn between the glass and its rim. A `bare` surface draws only its
// content (a panel set inside another panel's card).
Item {
    id: root
    property real radius: 12
    property real shineStrength: DesignRules.glassShineStrength(radius)
    property real shinePeriod: 16
    readonly property real cornerRadius: DesignRules.glassRadius(radius)
    readonly property bool hovered: hover.hovered
    property bool bare: false
    default property alias content: holder.data

    Rectangle {
        visible: !root.bare
        anchors.fill: parent
        radius: root.cornerRadius
        color: Theme.glassVeil
    }
    Rectangle {
        visible: !root.bare
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.10) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.05) }
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Shape {
        visible: !root.bare
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: root.height
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.20) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.06) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.10) }
            }
            PathSvg { path: DesignRules.ringPath(root.width, root.height, root.cornerRadius, 0, 1) }
        }
    }
    EdgeHighlight {
        visible: !root.bare
        anchors.fill: parent
        radius: root.cornerRadius
        strength: root.shineStrength
        period: root.shinePeriod
        hovered: hover.hovered
        moving: hover.hovered && resting.running
    }
    HoverHandler {
        id: hover
        onPointChanged: if (hovered) resting.restart()
    }
    // How long the glint keeps turning after the pointer's last move.
    Timer { id: resting; interval: 700 }
}
