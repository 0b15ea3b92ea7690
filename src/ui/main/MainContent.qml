import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Onboarding
import Tolveramin.Main

// The main window's content: the backdrop and its dark layer, and over them the header, the
// stage with the transcript on the left, the tab bar with the shown tab's panels on the
// right, and the footer. Rebuilt when the interface language changes, so every text is
// looked up again. Layout and bindings only: the rules are in MainWindowModel and the models
// of each part.
Item {
    id: root
    required property QtObject reader
    required property QtObject settings
    property QtObject clients: null
    property QtObject app: null
    property QtObject live: null
    property QtObject voices: null
    property QtObject journal: null
    property QtObject captions: null
    property QtObject credits: null
    property QtObject fileDub: null
    property QtObject videoPanel: null
    property QtObject game: null
    property QtObject sound: null
    property QtObject studio: null
    property QtObject characters: null
    property QtObject onboarding: null
    // The window that holds the content (for the tray mode).
    property Window window: null
    readonly property alias layout: windowModel
    readonly property alias gameMode: gameMode
    readonly property alias miniWindow: miniWindow

    MainWindowModel { id: windowModel }

    AnimatedBackground {
        anchors.fill: parent
        tintHex: root.reader.speakerTint
        paused: root.reader.isRunning
        video: windowModel.videoMode
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.38)
    }

    Loader {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 8
        anchors.bottomMargin: 14
        active: !windowModel.sceneOnly
        // The language is the column's identity: a new language builds it anew.
        property string language: L10n.language
        onLanguageChanged: {
            if (windowModel.sceneOnly) return
            active = false
            Qt.callLater(() => column.active = true)
        }
        sourceComponent: Item {
            Header {
                id: header
                width: parent.width
                reader: root.reader
                layout: windowModel
                app: root.app
                onMinimise: gameMode.enter()
                onToggleRequested: root.toggleReading()
                onCheckAll: checkSheet.open()
                onAbout: if (root.app) root.app.openAbout()
                onFirstRun: root.openOnboarding()
            }
            Item {
                id: middle
                anchors.top: header.bottom
                anchors.topMargin: 8
                anchors.bottom: footer.top
                anchors.bottomMargin: 16
                width: parent.width
                readonly property var columns: windowModel.columnsFor(width, height)

                Column {
                    id: left
                    width: middle.columns.stageWidth
                    height: parent.height
                    spacing: 16
                    Stage {
                        id: stage
                        objectName: "stage"
                        width: middle.columns.stageWidth
                        height: middle.columns.stageHeight
                        reader: root.reader
                        settings: root.settings
                        layout: windowModel
                        live: root.live
                        consoleLink: root.app ? root.app.consoleLink : null
                    }
                    TranscriptPanel {
                        width: parent.width
                        height: Math.max(0, parent.height - stage.height - 16)
                        reader: root.reader
                        journal: root.journal
                    }
                }
                Column {
                    x: left.width + 16
                    width: middle.columns.side
                    height: parent.height
                    spacing: 16
                    TabBar {
                        id: tabBar
                        width: parent.width
                        layout: windowModel
                    }
                    Flickable {
                        id: sideScroll
                        objectName: "sideScroll"
                        width: parent.width
                        height: parent.height - tabBar.height - 16
                        contentWidth: width
                        contentHeight: side.implicitHeight
                        clip: true
                        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                        FillLastStack {
                            id: side
                            width: sideScroll.width
                            spacing: 16
                            minHeight: sideScroll.height
                            property bool cardFill: true
                            Repeater {
                                model: windowModel.panels
                                delegate: SidePanel {
                                    required property var modelData
                                    width: side.width
                                    panel: modelData
                                    reader: root.reader
                                    settings: root.settings
                                    clients: root.clients
                                    voices: root.voices
                                    journal: root.journal
                                    captions: root.captions
                                    credits: root.credits
                                    fileDub: root.fileDub
                                    videoSettings: root.videoPanel
                                    game: root.game
                                    sound: root.sound
                                    studio: root.studio
                                    characters: root.characters
                                    expert: windowModel.expert
                                }
                            }
                        }
                    }
                }
            }
            Footer {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                status: root.reader.status
                layout: windowModel
            }
        }
    }

    // The space bar starts and stops reading while the window is in front.
    Shortcut {
        sequence: "Space"
        context: Qt.WindowShortcut
        onActivated: root.toggleReading()
    }

    // The start-up work: the source list, a first picture, then the automatic start every 3 s.
    Timer {
        id: autoStart
        interval: 3000
        repeat: true
        running: root.window !== null && root.window.visible && root.reader.hasScreenAccess
        onTriggered: root.reader.autoStartTick()
    }
    Component.onCompleted: {
        // Whether windows can be captured on this desktop at all, found out and logged first.
        if (typeof root.reader.checkScreenAccess === "function") root.reader.checkScreenAccess()
        // Until it has once been finished, skipped or closed, the first-run wizard leads the way.
        if (!windowModel.onboardingDone) Qt.callLater(root.openOnboarding)
        if (root.reader.hasScreenAccess) {
            root.reader.refreshSources()
            root.reader.capturePreview()
        }
    }
    Connections {
        target: root.window
        function onVisibleChanged() {
            root.reader.windowVisibilityChanged()
            // Shown again from elsewhere (a second launch): the tray mode ends with it.
            if (root.window.visible && gameMode.active) gameMode.leave()
        }
        function onActiveChanged() { root.reader.windowVisibilityChanged() }
        // Closed by the window manager: the program goes to the tray, or to the floating mini
        // view where there is none, so it can always be brought back.
        function onClosing(close) { gameMode.enter() }
    }
    Connections {
        target: root.reader
        // A fresh still picture of a newly chosen source.
        function onSelectedSourceIDChanged() { root.reader.capturePreview() }
        // Reading the whole screen: the window steps aside into the tray or the mini view, so
        // the program never reads its own texts.
        function onIsRunningChanged() {
            if (root.reader.isRunning && root.window && root.window.visible
                    && SourceCardModel.wholeScreenChosen(root.reader.selectedSource))
                gameMode.enter()
        }
    }

    // «Начать» and the space bar: reading the whole screen is asked first while the window is
    // shown, as it puts the window aside.
    function toggleReading() {
        if (SourceCardModel.asksBeforeStart(root.reader.isRunning, root.window !== null && root.window.visible,
                                            root.reader.selectedSource)) {
            SourceCardModel.logWholeScreenQuestion("asked")
            wholeScreenQuestion.open()
            return
        }
        root.reader.toggle()
    }
    WholeScreenQuestion {
        id: wholeScreenQuestion
        parent: Overlay.overlay
        onConfirmed: {
            SourceCardModel.logWholeScreenQuestion("read")
            if (!root.reader.isRunning) root.reader.toggle()
        }
        onCancelled: SourceCardModel.logWholeScreenQuestion("cancelled")
    }

    // The first-run wizard; "Готово", "Пропустить" and its close button all end it for good.
    function openOnboarding() { if (onboardingLoader.item) onboardingLoader.item.open() }
    Loader {
        id: onboardingLoader
        active: root.onboarding !== null
        sourceComponent: OnboardingView {
            parent: Overlay.overlay
            model: root.onboarding
            reader: root.reader
            settings: root.settings
            clients: root.clients
        }
    }
    Connections {
        target: root.onboarding
        function onFinished() {
            windowModel.onboardingDone = true
            if (onboardingLoader.item) onboardingLoader.item.close()
        }
    }

    CheckSheet {
        id: checkSheet
        reader: root.reader
        parent: Overlay.overlay
    }

    GameMode {
        id: gameMode
        reader: root.reader
        mainWindow: root.window
        miniWindow: miniWindow
    }
    MiniWindow {
        id: miniWindow
        reader: root.reader
        floating: gameMode.floating
        onExpand: gameMode.leave()
    }
}
