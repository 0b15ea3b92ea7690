pragma Singleton
import QtQuick

// Colours, type and sizes shared by every view. The UI font is bundled (Inter, SIL OFL), so
// that the interface and its screenshots look the same on every machine.
QtObject {
    readonly property FontLoader regular: FontLoader { source: "fonts/Inter-Regular.otf" }
    readonly property FontLoader medium: FontLoader { source: "fonts/Inter-Medium.otf" }
    readonly property FontLoader semiBold: FontLoader { source: "fonts/Inter-SemiBold.otf" }
    readonly property string fontFamily: regular.status === FontLoader.Ready ? regular.name : "DejaVu Sans"

    // Type sizes in pixels.
    readonly property int caption: 12
    readonly property int subheadline: 12
    readonly property int callout: 13
    readonly property int body: 13
    readonly property int title: 17

    // State colours: good and added, warnings, faults, removed words, the chosen source.
    readonly property color good: "#7FE3B0"
    readonly property color warning: "#FFD24A"
    readonly property color fault: "#FF8A8A"
    readonly property color removed: "#FF9A9A"
    readonly property color chosen: "#5AF0B0"

    readonly property color text: "#FFFFFF"
    readonly property color secondaryText: Qt.rgba(1, 1, 1, 0.62)
    readonly property color tertiaryText: Qt.rgba(1, 1, 1, 0.45)
    // What stands in for frosted glass: a dark veil the backdrop shows through.
    readonly property color glassVeil: Qt.rgba(0.07, 0.07, 0.11, 0.42)
}
