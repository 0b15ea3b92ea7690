import QtQuick
import QtQuick.Shapes
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// The subtitle zone over the picture: everything outside it dimmed, the zone as a glowing
// frame with four edge grips and four corner grips. Drag the body or a grip, pinch, or
// scroll over it; every step goes through ZoneEditorModel into the settings, and the stage
// draws the zone from them again.
Item {
    id: editor
    required property QtObject settings
    property rect frame
    property rect zone
    readonly property color accent: "#B48AF8"
    readonly property alias model: zoneModel
    // Where the zone's label lies, in the editor's coordinates: the stage keeps its line clear of it.
    readonly property rect labelBox: Qt.rect(zoneLabel.x, zoneLabel.y, zoneLabel.width, zoneLabel.height)

    // The SVG outline of a rounded rectangle.
    function roundedRect(r, k) {
        const x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height
        k = Math.max(0, Math.min(k, r.width / 2, r.height / 2))
        const arc = " A" + k + " " + k + " 0 0 1 "
        return "M" + (x0 + k) + " " + y0 + " H" + (x1 - k) + arc + x1 + " " + (y0 + k)
             + " V" + (y1 - k) + arc + (x1 - k) + " " + y1 + " H" + (x0 + k) + arc + x0 + " " + (y1 - k)
             + " V" + (y0 + k) + arc + (x0 + k) + " " + y0 + " Z"
    }

    ZoneEditorModel {
        id: zoneModel
        settings: editor.settings
    }

    // The dimming with the zone cut out.
    Shape {
        anchors.fill: parent
        enabled: false
        ShapePath {
            fillRule: ShapePath.OddEvenFill
            fillColor: Qt.rgba(0, 0, 0, zoneModel.dimOpacity)
            strokeColor: "transparent"
            PathSvg { path: "M0 0 H" + editor.width + " V" + editor.height + " H0 Z " + editor.roundedRect(editor.zone, 10) }
        }
    }

    // The body.
    Rectangle {
        id: body
        objectName: "zoneBody"
        x: editor.zone.x
        y: editor.zone.y
        width: editor.zone.width
        height: editor.zone.height
        radius: 10
        color: Qt.rgba(editor.accent.r, editor.accent.g, editor.accent.b, zoneModel.fillOpacity)
        border.width: zoneModel.borderWidth
        border.color: Qt.rgba(editor.accent.r, editor.accent.g, editor.accent.b, zoneModel.borderOpacity)

        HoverHandler {
            cursorShape: zoneModel.active === "body" ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            onHoveredChanged: zoneModel.hovering = hovered
        }
        ZoneDragHandler {
            editorModel: zoneModel
            canvas: editor
            frame: editor.frame
            zone: editor.zone
            ownHandle: "body"
        }
        PinchHandler {
            target: null
            onActiveScaleChanged: if (active) zoneModel.pinch(activeScale)
            onActiveChanged: if (!active) zoneModel.endPinch()
        }
    }

    // Scrolling over the zone (6 points around it too) moves it.
    WheelHandler {
        target: null
        onWheel: (event) => {
            const r = editor.zone
            if (point.position.x < r.x - 6 || point.position.x > r.x + r.width + 6
                || point.position.y < r.y - 6 || point.position.y > r.y + r.height + 6) {
                event.accepted = false
                return
            }
            zoneModel.scroll(event.pixelDelta, event.angleDelta, event.inverted, editor.frame.width, editor.frame.height)
        }
    }

    // The edge grips.
    Repeater {
        model: [{ handle: "top", horizontal: true }, { handle: "bottom", horizontal: true },
                { handle: "left", horizontal: false }, { handle: "right", horizontal: false }]
        delegate: Item {
            required property var modelData
            objectName: "grip-" + modelData.handle
            readonly property point at: modelData.handle === "top" ? Qt.point(editor.zone.x + editor.zone.width / 2, editor.zone.y)
                                       : modelData.handle === "bottom" ? Qt.point(editor.zone.x + editor.zone.width / 2, editor.zone.y + editor.zone.height)
                                       : modelData.handle === "left" ? Qt.point(editor.zone.x, editor.zone.y + editor.zone.height / 2)
                                       : Qt.point(editor.zone.x + editor.zone.width, editor.zone.y + editor.zone.height / 2)
            width: modelData.horizontal ? 44 : 22
            height: modelData.horizontal ? 22 : 44
            x: at.x - width / 2
            y: at.y - height / 2
            Rectangle {
                anchors.centerIn: parent
                width: modelData.horizontal ? 26 : 6
                height: modelData.horizontal ? 6 : 26
                radius: 3
                color: "white"
                scale: zoneModel.active === modelData.handle ? 1.25 : 1
            }
            HoverHandler { cursorShape: modelData.horizontal ? Qt.SizeVerCursor : Qt.SizeHorCursor }
            ZoneDragHandler {
                editorModel: zoneModel
                canvas: editor
                frame: editor.frame
                zone: editor.zone
                ownHandle: modelData.handle
            }
        }
    }

    // The corner grips.
    Repeater {
        model: [{ handle: "topLeft", fx: 0, fy: 0, cursor: Qt.SizeFDiagCursor }, { handle: "topRight", fx: 1, fy: 0, cursor: Qt.SizeBDiagCursor },
                { handle: "bottomLeft", fx: 0, fy: 1, cursor: Qt.SizeBDiagCursor }, { handle: "bottomRight", fx: 1, fy: 1, cursor: Qt.SizeFDiagCursor }]
        delegate: Item {
            required property var modelData
            objectName: "grip-" + modelData.handle
            width: 24
            height: 24
            x: editor.zone.x + modelData.fx * editor.zone.width - 12
            y: editor.zone.y + modelData.fy * editor.zone.height - 12
            Rectangle {
                anchors.centerIn: parent
                width: 11
                height: 11
                radius: 5.5
                color: "white"
                border.width: 2
                border.color: editor.accent
                scale: zoneModel.active === modelData.handle ? 1.3 : 1
            }
            HoverHandler { cursorShape: modelData.cursor }
            ZoneDragHandler {
                editorModel: zoneModel
                canvas: editor
                frame: editor.frame
                zone: editor.zone
                ownHandle: modelData.handle
            }
        }
    }

    // The label over the zone.
    Rectangle {
        id: zoneLabel
        objectName: "zoneLabel"
        readonly property point center: zoneModel.labelCenter(editor.width, editor.zone.x + editor.zone.width / 2, editor.zone.y)
        enabled: false
        x: center.x - width / 2
        y: center.y - height / 2
        width: label.implicitWidth + 18
        height: 22
        radius: 11
        color: Qt.rgba(0.1, 0.1, 0.14, 0.7)
        border.width: 1
        border.color: Qt.rgba(editor.accent.r, editor.accent.g, editor.accent.b, 0.6)
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon { name: "text.viewfinder"; width: 11; height: 11; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: L10n.tr("Зона субтитров")
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                visible: zoneModel.hintShown
                text: L10n.tr("· тяните рамку или края, щипок — размер")
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                font.weight: Font.DemiBold
            }
        }
    }
}
