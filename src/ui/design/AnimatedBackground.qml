import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Tolveramin.Design

// The backdrop at the back of the main window and of the sign-in gate: the animated
// picture, rendered at two thirds of the device pixels and stretched smoothly, with a
// vignette over it. Without a GPU or shaders only a dark field and the vignette remain.
// Takes no clicks.
Item {
    id: root
    property var tintHex: undefined
    property bool paused: false
    property bool video: false
    readonly property alias view: view

    enabled: false

    Rectangle {
        anchors.fill: parent
        visible: !view.rendering
        gradient: Gradient {
            GradientStop { position: 0; color: "#151428" }
            GradientStop { position: 1; color: "#08080f" }
        }
    }

    BackdropView {
        id: view
        anchors.fill: parent
        tintHex: root.tintHex
        paused: root.paused
        video: root.video
        layer.enabled: rendering
        layer.textureSize: drawableSize
        layer.smooth: true
    }

    // While the shaders run they draw the vignette themselves (one pass less per frame).
    Effects.RadialGradient {
        anchors.fill: parent
        visible: !view.rendering
        horizontalRadius: 1100
        verticalRadius: 1100
        gradient: Gradient {
            GradientStop { position: 250 / 1100; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, view.hasPicture ? 0.22 : 0.35) }
        }
    }
}
