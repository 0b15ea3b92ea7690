import QtQuick
import QtQuick.Window
import Tolveramin.Controls

// The mini view in a small frameless window that stays above the game: beside the tray icon
// when it is clicked, or floating in the screen's corner where there is no tray.
Window {
    id: window
    required property QtObject reader
    // In place of a tray icon: the view tells once that the main window went here.
    property bool floating: false
    signal expand()

    title: L10n.tr("Мини-вид TOLVERAMIN")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Opaque: without a compositor a transparent window shows black corners and nothing else.
    color: "#1b1a24"
    width: view.implicitWidth
    height: view.implicitHeight
    visible: false

    // Rebuilt with the interface language, like the main window's content.
    Loader {
        id: loader
        anchors.fill: parent
        property string language: L10n.language
        onLanguageChanged: { active = false; Qt.callLater(() => loader.active = true) }
        sourceComponent: Component {
            MiniView {
                reader: window.reader
                notice: window.floating ? L10n.tr("Окно свёрнуто сюда") : ""
                onExpand: window.expand()
            }
        }
    }
    readonly property Item view: loader.item ? loader.item : placeholder
    Item { id: placeholder; implicitWidth: 420; implicitHeight: 62 }
}
