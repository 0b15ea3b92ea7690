import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tolveramin.Controls

// A Russian title beside an icon, shown in the interface language: TitledLabel { title:
// "Голоса"; iconName: "audio-volume-high" }. The icon is looked up by name in the icon
// theme; iconSource names a file or resource instead.
Control {
    id: control

    property string title
    property string iconName
    property url iconSource
    readonly property string text: L10n.tr(title)

    spacing: 6
    contentItem: IconLabel {
        spacing: control.spacing
        display: AbstractButton.TextBesideIcon
        icon.name: control.iconName
        icon.source: control.iconSource
        icon.color: control.palette.windowText
        text: control.text
        font: control.font
        color: control.palette.windowText
    }
}
