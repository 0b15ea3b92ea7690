import QtQuick
import Tolveramin.Design

// A preset's artwork that can turn and breathe slowly; while `frozen` (always, for tiles) it
// rests in the pose its seed gives, and its animations are paused rather than removed.
GradientArtImage {
    id: art
    property real seed: DesignRules.stylePhase(style)
    property real speed: 0.45
    property bool frozen: true
    readonly property var restPose: DesignRules.driftPose(seed, speed, 0)

    angle: restPose.angle
    artScale: restPose.scale

    NumberAnimation on angle {
        from: art.restPose.angle
        to: art.restPose.angle + 360
        duration: DesignRules.driftSpinMs(art.speed)
        loops: Animation.Infinite
        running: !art.frozen
    }
    SequentialAnimation on artScale {
        running: !art.frozen
        loops: Animation.Infinite
        NumberAnimation { to: 1.14; duration: DesignRules.driftBreatheMs(art.speed); easing.type: Easing.InOutQuad }
        NumberAnimation { to: 1.0; duration: DesignRules.driftBreatheMs(art.speed); easing.type: Easing.InOutQuad }
    }
}
