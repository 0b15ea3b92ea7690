import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Tolveramin.Design

// A rounded tile of a preset's artwork with a soft glow of the preset's glow colour just
// inside the edge, a bright rim, and, with `glowShadow`, a coloured shadow below (without it
// the same layout, no visible shadow).
Item {
    id: tile
    property string style: "ember"
    property real cornerRadius: 14
    property bool glowShadow: true
    readonly property color glow: DesignRules.glowColor(style)

    implicitWidth: 72
    implicitHeight: 72

    Effects.RectangularGlow {
        x: 0
        y: 8
        width: tile.width
        height: tile.height
        glowRadius: 11
        spread: 0.1
        cornerRadius: tile.cornerRadius + glowRadius
        color: tile.glowShadow ? Qt.rgba(tile.glow.r, tile.glow.g, tile.glow.b, 0.35) : "transparent"
    }

    Item {
        id: body
        anchors.fill: parent
        layer.enabled: true
        layer.effect: Effects.OpacityMask {
            maskSource: Rectangle { width: body.width; height: body.height; radius: tile.cornerRadius }
        }
        GradientArt {
            anchors.fill: parent
            style: tile.style
            cornerRadius: tile.cornerRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: tile.cornerRadius
            color: "transparent"
            border.width: 8
            border.color: Qt.rgba(tile.glow.r, tile.glow.g, tile.glow.b, 0.75)
            layer.enabled: true
            layer.effect: Effects.FastBlur { radius: 14 }
        }
    }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: tile.width; y2: tile.height
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.6) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.05) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.35) }
            }
            PathSvg { path: DesignRules.ringPath(tile.width, tile.height, tile.cornerRadius, 0, 1.2) }
        }
    }
}
