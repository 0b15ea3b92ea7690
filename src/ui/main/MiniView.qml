import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// The compact strip of the tray mode: who speaks, what the pipeline does, and four round
// buttons (start or stop, skip, repeat, back to the main window).
Item {
    id: mini
    required property QtObject reader
    signal expand()

    readonly property var avatar: MiniViewModel.avatar(reader.isRunning, reader.currentSpeaker)
    readonly property var buttons: MiniViewModel.buttons(reader.isRunning, reader.isSpeaking, reader.history.length === 0,
                                                         typeof reader.skipLine === "function",
                                                         typeof reader.replay === "function")
    // The help of the button under the pointer, shown in the state line: a tooltip would
    // cover the 30-point buttons in this small window and swallow their clicks.
    property string help: ""
    // A passing message in the title line (for 8 s after it is set), e.g. where the main
    // window went.
    property string notice: ""
    property bool noticeShown: false
    onNoticeChanged: { noticeShown = notice !== ""; if (noticeShown) noticeTimer.restart() }
    Component.onCompleted: if (notice !== "") { noticeShown = true; noticeTimer.restart() }
    Timer { id: noticeTimer; interval: 8000; onTriggered: mini.noticeShown = false }
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 62

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "#1b1a24"
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        readonly property color tint: MiniViewModel.tint(mini.reader.speakerTint, 0x8A6AF8)
        color: Qt.rgba(tint.r, tint.g, tint.b, MiniViewModel.backgroundOpacity(mini.reader.isSpeaking))
        Behavior on color { enabled: !DesignRules.softwareRenderer; ColorAnimation { duration: 1200; easing.type: Easing.InOutQuad } }
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        GradientTile {
            width: 38
            height: 38
            cornerRadius: 11
            glowShadow: false
            style: mini.avatar.style
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: mini.avatar.letter !== ""
                text: mini.avatar.letter
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Black
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: mini.avatar.letter === ""
                name: "captions.bubble.fill"
                width: 14
                height: 14
            }
        }
        Column {
            width: 150
            spacing: 3
            anchors.verticalCenter: parent.verticalCenter
            Text {
                textFormat: Text.PlainText
                objectName: "miniTitle"
                width: parent.width
                elide: Text.ElideRight
                text: mini.noticeShown ? mini.notice
                    : MiniViewModel.title(mini.reader.isRunning, mini.reader.currentSpeaker, mini.reader.currentGender, mini.reader.isSpeaking)
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
                font.weight: Font.Bold
            }
            Row {
                spacing: 6
                WaveBars {
                    width: 22
                    height: 11
                    anchors.verticalCenter: parent.verticalCenter
                    active: mini.reader.isSpeaking
                    color: MiniViewModel.tint(mini.reader.speakerTint, 0x5AF0B0)
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "miniState"
                    width: 150 - 28
                    elide: Text.ElideRight
                    text: mini.help !== "" ? mini.help : MiniViewModel.stateText(mini.reader.isRunning, mini.reader.pipeline)
                    color: Qt.rgba(1, 1, 1, 0.72)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
            }
        }
        Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: mini.buttons
                delegate: SoftButton {
                    required property var modelData
                    objectName: "mini-" + modelData.id
                    width: 30
                    height: 30
                    padding: 0
                    enabled: modelData.enabled
                    focusPolicy: Qt.NoFocus
                    background: Rectangle {
                        radius: 15
                        color: modelData.primary ? "white" : Qt.rgba(1, 1, 1, 0.14)
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: modelData.icon
                            width: 11
                            height: 11
                            color: modelData.primary ? "black" : "white"
                        }
                    }
                    opacity: enabled ? 1 : 0.4
                    Accessible.name: modelData.help
                    onHoveredChanged: {
                        if (hovered) mini.help = modelData.help
                        else if (mini.help === modelData.help) mini.help = ""
                    }
                    onClicked: {
                        if (modelData.id === "toggle") mini.reader.toggle()
                        else if (modelData.id === "skip") mini.reader.skipLine()
                        else if (modelData.id === "replay") mini.reader.replay(mini.reader.history[0].translated, mini.reader.history[0].gender, mini.reader.history[0].speaker)
                        else mini.expand()
                    }
                }
            }
        }
    }
}
