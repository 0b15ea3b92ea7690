import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The panels' small segmented control: a row of pills, one per option, of which the one whose
// value equals `selection` shows as chosen. It keeps no state: the caller owns the value, binds
// it to `selection` and writes it back in `selected`, which comes on every tap, also on the chip
// that is chosen already. `options` is a list of {value, title}; titles are Russian and shown
// through L10n. Chips are told apart by position, so titles need not be unique.
RowLayout {
    id: control
    property var options: []
    property var selection
    // Names the chips for tests and automation: "<chipName>-<value>".
    property string chipName: ""
    signal selected(var value)

    spacing: 4

    Repeater {
        model: control.options
        delegate: SoftButton {
            id: chip
            required property var modelData
            required property int index
            readonly property bool on: modelData.value === control.selection
            objectName: control.chipName !== "" ? control.chipName + "-" + modelData.value : ""
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: 26
            padding: 0
            leftPadding: 8
            rightPadding: 8
            focusPolicy: Qt.NoFocus
            onClicked: control.selected(modelData.value)

            contentItem: Text {
                text: L10n.tr(chip.modelData.title)
                textFormat: Text.PlainText
                color: chip.on ? "black" : Qt.rgba(1, 1, 1, 0.8)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: chip.on ? Font.DemiBold : Font.Normal
                // A long title shrinks to four fifths of the caption size, then it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(Theme.caption * 0.8)
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 26
                radius: height / 2
                color: chip.on ? "white" : Qt.rgba(1, 1, 1, 0.08)
            }
        }
    }
}
