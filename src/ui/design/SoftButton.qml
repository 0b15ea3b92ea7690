import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects as Effects
import Tolveramin.Design

// The button of the whole program: it brightens on hover and, unless reduced motion is on,
// grows slightly on hover and shrinks while pressed, with springs. A disabled button does
// neither and is dimmed. It brings no surface of its own: put it on glass where it needs one.
T.AbstractButton {
    id: control
    property string symbol: ""
    property color textColor: Theme.text
    property int fontSize: Theme.body
    // The label is drawn as plain text: names and titles from data show as written. A caller
    // that shows data says so at its binding.
    property int textFormat: Text.PlainText

    hoverEnabled: true
    padding: 6
    spacing: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45

    contentItem: Row {
        spacing: control.spacing
        SymbolIcon {
            visible: control.symbol !== ""
            name: control.symbol
            color: control.textColor
            width: control.fontSize + 1
            height: width
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: control.textFormat
            visible: control.text !== ""
            text: control.text
            color: control.textColor
            font.family: Theme.fontFamily
            font.pixelSize: control.fontSize
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    scale: DesignRules.buttonScale(enabled, hovered, pressed)
    Behavior on scale {
        enabled: !DesignRules.softwareRenderer
        NumberAnimation {
            duration: control.pressed ? DesignRules.pressMs : DesignRules.hoverMs
            easing.type: Easing.BezierSpline
            easing.bezierCurve: control.pressed ? DesignRules.pressCurve : DesignRules.hoverCurve
        }
    }

    property real brightness: DesignRules.buttonBrightness(enabled, hovered, pressed)
    Behavior on brightness {
        enabled: !DesignRules.softwareRenderer
        NumberAnimation {
            duration: DesignRules.hoverMs
            easing.type: Easing.BezierSpline
            easing.bezierCurve: DesignRules.hoverCurve
        }
    }
    layer.enabled: brightness > 0.001
    layer.effect: Effects.BrightnessContrast { brightness: control.brightness }
}
