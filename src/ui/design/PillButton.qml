import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Tolveramin.Controls
import Tolveramin.Design

// The capsule button of the wizard and the studio card. Primary: a solid white capsule with a
// soft white glow and black semibold text, for the one forward action of a screen. Secondary:
// white medium text on glass. `title` is Russian and shown through L10n; `symbol` names a symbol
// shown before it (none: the title alone, with no gap). The hit area is the capsule.
SoftButton {
    id: control
    property string title: ""
    property bool primary: false
    readonly property color ink: primary ? "black" : "white"

    implicitHeight: 32
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    focusPolicy: Qt.NoFocus
    // The capsule is what answers the pointer, not the corners outside it.
    containmentMask: capsuleMask
    Shape {
        id: capsuleMask
        anchors.fill: parent
        visible: false
        containsMode: Shape.FillContains
        readonly property real r: height / 2
        ShapePath {
            startX: capsuleMask.r; startY: 0
            PathLine { x: capsuleMask.width - capsuleMask.r; y: 0 }
            PathArc { x: capsuleMask.width - capsuleMask.r; y: capsuleMask.height; radiusX: capsuleMask.r; radiusY: capsuleMask.r }
            PathLine { x: capsuleMask.r; y: capsuleMask.height }
            PathArc { x: capsuleMask.r; y: 0; radiusX: capsuleMask.r; radiusY: capsuleMask.r }
        }
    }

    background: Item {
        GlassSurface {
            anchors.fill: parent
            visible: !control.primary
            radius: 16
        }
        Rectangle {
            id: capsule
            anchors.fill: parent
            visible: control.primary
            radius: height / 2
            color: "white"
        }
        // The glow: white at a quarter, radius 8, no offset.
        Rectangle {
            visible: control.primary
            z: -1
            anchors.fill: parent
            anchors.margins: -4
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.25)
        }
    }

    contentItem: RowLayout {
        spacing: 6
        SymbolIcon {
            objectName: "pillIcon"
            visible: control.symbol !== ""
            name: control.symbol
            color: control.ink
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
        }
        Text {
            objectName: "pillTitle"
            text: L10n.tr(control.title)
            textFormat: Text.PlainText
            color: control.ink
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
            font.weight: control.primary ? Font.DemiBold : Font.Medium
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
