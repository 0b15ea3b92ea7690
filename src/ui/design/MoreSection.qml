import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// A section that opens and closes under its title; closed each time it is made. The whole
// heading row is the button: a click beside the title toggles as well.
ColumnLayout {
    id: section
    property string title: ""
    property bool open: false
    // The heading's name in the item log, for a test that opens this section where it is drawn.
    property string headingName: "moreSectionHeading"
    default property alias content: body.data

    spacing: 10
    Layout.fillWidth: true

    SoftButton {
        objectName: section.headingName
        Layout.fillWidth: true
        text: L10n.tr(section.title)
        fontSize: Theme.caption
        padding: 0
        focusPolicy: Qt.NoFocus
        opacity: 0.7
        contentItem: RowLayout {
            spacing: 6
            SymbolIcon {
                name: "chevron.right"
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                color: Theme.text
                rotation: section.open ? 90 : 0
                Behavior on rotation { enabled: !DesignRules.softwareRenderer; SpringAnimation { spring: 3.2; damping: 0.85 } }
            }
            Text {
                text: L10n.tr(section.title)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
        }
        onClicked: section.open = !section.open
    }
    ColumnLayout {
        id: body
        visible: section.open
        Layout.fillWidth: true
        spacing: 8
    }
}
