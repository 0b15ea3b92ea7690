import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Account
import Tolveramin.Controls
import Tolveramin.Main

// The window "main": the program's menu and, behind the sign-in gate, the main content view.
ApplicationWindow {
    id: window

    required property QtObject reader
    required property QtObject app
    required property QtObject settings
    // The streaming clients' tiles and the reader's live preview, when the program has them.
    property QtObject clients: null
    property QtObject live: null
    // Problems with the user's files, shown once over the content.
    property QtObject notices: null
    // The voice service card and its sheets.
    property QtObject voices: null
    // The session journal (the session panel, the transcript's summary bar, the journal window).
    property QtObject journal: null
    // The browser caption endpoint (the video panel's extension row).
    property QtObject captions: null
    // The credits meter (the credits panel of the side column).
    property QtObject credits: null
    // The file tab's dubbing card.
    property QtObject fileDub: null
    property QtObject videoPanel: null
    property QtObject game: null
    // The sound tab's panels.
    property QtObject sound: null
    // The characters tab's voice studio.
    property QtObject studio: null
    // The characters tab's cards and the game profiles bars.
    property QtObject characters: null
    // The first-run wizard's model.
    property QtObject onboarding: null

    objectName: "main"
    title: "TOLVERAMIN"
    width: 1320
    height: 860
    minimumWidth: 1100
    minimumHeight: 740

    // The standard controls (the menu strip and its menus, switches, sliders, progress bars,
    // dialogs, text fields) in the window's dark look; popups take it from the window.
    palette.window: "#1b1a24"
    palette.windowText: "white"
    palette.base: "#242330"
    palette.alternateBase: "#2c2b3a"
    palette.text: "white"
    palette.button: "#2c2b3a"
    palette.buttonText: "white"
    palette.brightText: "#ff8a8a"
    palette.highlight: "#8a6af8"
    palette.highlightedText: "white"
    palette.light: "#4a485e"
    palette.midlight: "#3a384c"
    palette.mid: "#2a2938"
    palette.dark: "#121119"
    palette.shadow: "black"
    palette.toolTipBase: "#2c2b3a"
    palette.toolTipText: "white"
    palette.placeholderText: Qt.rgba(1, 1, 1, 0.45)
    palette.link: "#5af0b0"
    palette.disabled.windowText: Qt.rgba(1, 1, 1, 0.45)
    palette.disabled.text: Qt.rgba(1, 1, 1, 0.45)
    palette.disabled.buttonText: Qt.rgba(1, 1, 1, 0.45)

    menuBar: MenuBar {
        Menu {
            title: "TOLVERAMIN"
            MenuItem {
                objectName: "aboutCommand"
                text: L10n.tr("О программе TOLVERAMIN")
                onTriggered: window.app.openAbout()
            }
            Menu {
                title: L10n.tr("Язык интерфейса")
                MenuItem {
                    text: L10n.tr("Русский")
                    checkable: true
                    checked: L10n.language === "ru"
                    onTriggered: L10n.language = "ru"
                }
                MenuItem {
                    text: L10n.tr("Українська")
                    checkable: true
                    checked: L10n.language === "uk"
                    onTriggered: L10n.language = "uk"
                }
            }
            MenuSeparator {}
            MenuItem {
                text: L10n.tr("Выход")
                onTriggered: window.app.quitProgram()
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Quit]
        onActivated: window.app.quitProgram()
    }

    // The content only once the account lets the user in (at once without an account service).
    AccountGate {
        id: gate
        // The window by a name the content does not have itself.
        readonly property ApplicationWindow host: window
        anchors.fill: parent
        account: window.app.account
        signIn: window.app.accountSignIn
        content: Component {
            MainContent {
                reader: gate.host.reader
                settings: gate.host.settings
                clients: gate.host.clients
                live: gate.host.live
                voices: gate.host.voices
                journal: gate.host.journal
                captions: gate.host.captions
                credits: gate.host.credits
                fileDub: gate.host.fileDub
                videoPanel: gate.host.videoPanel
                game: gate.host.game
                sound: gate.host.sound
                studio: gate.host.studio
                characters: gate.host.characters
                onboarding: gate.host.onboarding
                app: gate.host.app
                window: gate.host
            }
        }
    }

    FileNoticeBar {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 64
        z: 100
        notices: window.notices
    }
}
