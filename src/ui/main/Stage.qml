import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main
import Tolveramin.Preview

// The stage: the captured picture of the chosen window, the zone editor over it while
// reading is stopped, the line being spoken with its speaker, the source menu, and the
// messages of the states in which nothing can be read. No state of its own.
Item {
    id: stage
    required property QtObject reader
    required property QtObject settings
    required property QtObject layout
    // The reader's live preview; none without capture.
    property QtObject live: null
    // The console link watch; none in a build without one.
    property QtObject consoleLink: null

    readonly property bool windowChosen: reader.selectedSource.windowID !== null && reader.selectedSource.windowID !== undefined
    readonly property bool hasPreview: still.imageSize.width > 0 && still.imageSize.height > 0
    readonly property bool pictureReady: windowChosen && hasPreview
    readonly property bool showLive: pictureReady && live !== null && live.isLive
    readonly property rect frame: StageModel.frameFor(width, height, still.imageSize)
    readonly property rect zone: StageModel.zoneFor(frame, settings.subtitleTop, settings.subtitleBottom,
                                                    settings.subtitleWidth, settings.subtitleMidX)
    readonly property int message: StageModel.messageFor(reader.captureStalled, reader.autoPaused, pictureReady,
                                                         reader.hasScreenAccess, layout.videoMode)
    readonly property alias editor: editor

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Qt.rgba(0, 0, 0, stage.pictureReady ? 0.5 : 0.12)
        Behavior on color { enabled: !DesignRules.softwareRenderer; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }
    GlassSurface {
        anchors.fill: parent
        radius: 20
        opacity: stage.pictureReady ? 0.6 : 1
        shineStrength: 0.8
        shinePeriod: 20
    }

    Item {
        id: picture
        anchors.fill: parent
        StillPictureView {
            id: still
            anchors.fill: parent
            image: stage.reader.preview
            visible: !stage.showLive
            opacity: StageModel.opacityFor(stage.pictureReady, stage.reader.isRunning, stage.windowChosen, stage.hasPreview)
            Behavior on opacity { enabled: !DesignRules.softwareRenderer; NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        }
        LivePreviewView {
            anchors.fill: parent
            preview: stage.live
            visible: stage.showLive
            opacity: stage.reader.isRunning ? 0.7 : 0.88
        }
    }

    // The state messages.
    Column {
        visible: stage.message === StageModel.VideoHint || stage.message === StageModel.GameHint
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        spacing: 8
        opacity: 0.85
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: stage.message === StageModel.VideoHint ? "play.rectangle" : "gamecontroller"
            width: 30
            height: 30
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: stage.message === StageModel.VideoHint ? L10n.tr("Выберите окно с видео") : L10n.tr("Окно с игрой не выбрано")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
            font.weight: Font.Medium
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: stage.message === StageModel.VideoHint ? L10n.tr("Браузер или плеер — во вкладке «Вживую» справа")
                                                         : L10n.tr("Откройте PS Remote Play, PXPlay или Steam Link справа — или выберите любое окно")
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
    }

    // The shade towards the bottom edge, under the line.
    Rectangle {
        anchors.fill: parent
        radius: 20
        gradient: Gradient {
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.45) }
        }
    }

    // The top bar: the pipeline indicator, the source menu and the console link badge.
    Row {
        x: 14
        y: 14
        spacing: 8
        PipelineIndicator {
            anchors.verticalCenter: parent.verticalCenter
            reader: stage.reader
            settings: stage.settings
        }
        GlassSurface {
            anchors.verticalCenter: parent.verticalCenter
            radius: 14
            implicitWidth: sourceButton.implicitWidth + 4
            implicitHeight: sourceButton.implicitHeight
            SoftButton {
                id: sourceButton
                objectName: "sourceMenu"
                anchors.centerIn: parent
                leftPadding: 10
                rightPadding: 10
                topPadding: 6
                bottomPadding: 6
                enabled: !stage.reader.isRunning
                focusPolicy: Qt.NoFocus
                contentItem: Row {
                    spacing: 6
                    SymbolIcon { name: stage.windowChosen ? "macwindow" : "display"; width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        text: L10n.tr(stage.reader.selectedSource.label)
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SymbolIcon { name: "chevron.down"; width: 8; height: 8; opacity: 0.7; anchors.verticalCenter: parent.verticalCenter }
                }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: L10n.tr("Источник картинки: окно игры, клиента трансляции или весь экран")
                onClicked: sourceMenu.open()
            }
            Menu {
                id: sourceMenu
                y: parent.height + 4
                Repeater {
                    model: stage.reader.sources
                    delegate: PlainMenuItem {
                        required property var modelData
                        text: L10n.tr(modelData.label)
                        checkable: true
                        checked: modelData.id === stage.reader.selectedSourceID
                        onTriggered: stage.reader.selectedSourceID = modelData.id
                    }
                }
                MenuSeparator {}
                MenuItem {
                    text: L10n.tr("Обновить список")
                    onTriggered: { stage.reader.refreshSources(); stage.reader.capturePreview() }
                }
            }
        }
        PS5LinkBadge {
            anchors.verticalCenter: parent.verticalCenter
            link: stage.consoleLink
        }
    }

    // The screen access banner: on Linux, capture needs an X11 session or XWayland.
    GlassSurface {
        visible: !stage.reader.hasScreenAccess
        anchors.centerIn: parent
        radius: 26
        width: Math.min(520, stage.width - 40)
        height: banner.implicitHeight + 52
        Column {
            id: banner
            x: 26
            y: 26
            width: parent.width - 52
            spacing: 12
            SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "lock.display"; width: 30; height: 30 }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.tr("Нет доступа к картинке окон")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.title
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
                text: L10n.tr("1. TOLVERAMIN снимает окна через X11: в сеансе Wayland видны только программы, запущенные через XWayland.") + "\n"
                      + L10n.tr("2. Войдите в сеанс на Xorg или запустите игру через XWayland; нажми «Как это сделать», чтобы узнать подробности.") + "\n"
                      + L10n.tr("3. Нажми «Перезапустить».")
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                SoftButton {
                    symbol: "gearshape"
                    text: L10n.tr("Как это сделать")
                    textColor: "black"
                    leftPadding: 18
                    rightPadding: 18
                    implicitHeight: 40
                    background: Rectangle { radius: 20; color: "white" }
                    onClicked: stage.reader.openScreenSettings()
                }
                SoftButton {
                    symbol: "arrow.clockwise"
                    text: L10n.tr("Перезапустить")
                    leftPadding: 18
                    rightPadding: 18
                    implicitHeight: 40
                    background: GlassSurface { radius: 20 }
                    onClicked: stage.reader.relaunch()
                }
            }
        }
    }

    // The line being spoken.
    Item {
        id: lineBox
        readonly property rect box: StageModel.overlayFor(stage.zone, stage.height)
        x: box.x
        y: box.y
        width: box.width
        height: box.height
        enabled: false
        Column {
            id: lineColumn
            objectName: "lineColumn"
            anchors.horizontalCenter: parent.horizontalCenter
            // Centred in the box, but below the zone editor's label while it is shown.
            y: StageModel.lineTopFor(lineBox.box, height, editor.visible ? editor.labelBox : Qt.rect(0, 0, 0, 0))
            width: parent.width - 24
            spacing: 6
            Text {
                textFormat: Text.PlainText
                objectName: "speakerLine"
                visible: stage.reader.translatedText !== "" && text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                text: StageModel.speakerFor(stage.reader.currentSpeaker, stage.reader.currentGender)
                color: DesignRules.genderTint(stage.reader.currentGender)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.Black
                font.letterSpacing: 1.6
                style: Text.Outline
                styleColor: Qt.rgba(0, 0, 0, 0.6)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "spokenLine"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: stage.reader.translatedText === "" ? StageModel.placeholder(stage.reader.isRunning, stage.pictureReady)
                                                         : stage.reader.translatedText
                color: stage.reader.translatedText === "" ? Qt.rgba(1, 1, 1, 0.9) : "white"
                font.family: Theme.fontFamily
                font.pixelSize: stage.reader.translatedText === "" ? 22 : 28
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 3
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: 17
                elide: Text.ElideRight
                style: Text.Outline
                styleColor: Qt.rgba(0, 0, 0, 0.7)
            }
        }
    }

    ZoneEditor {
        id: editor
        anchors.fill: parent
        visible: StageModel.showEditor(stage.settings.showZone, stage.reader.isRunning, stage.hasPreview,
                                       stage.layout.videoMode, stage.layout.method === "speech")
        settings: stage.settings
        frame: stage.frame
        zone: stage.zone
    }

    // The stall panel and the automatic pause are drawn above everything else.
    Rectangle {
        visible: stage.message === StageModel.Stall
        z: 5
        anchors.centerIn: parent
        width: stall.implicitWidth + 36
        height: stall.implicitHeight + 36
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.55)
        Column {
            id: stall
            anchors.centerIn: parent
            spacing: 10
            SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "exclamationmark.triangle.fill"; color: "#FFC46A"; width: 26; height: 26 }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.tr("Захват экрана не отдаёт кадры")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                width: 380
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.tr("Так бывает, когда окно игры свернули, перенесли на другой рабочий стол или X-сервер перестал отдавать его картинку. Помогает перезапуск захвата — картинка на секунду пропадёт.")
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            SoftButton {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "arrow.clockwise.circle.fill"
                text: stage.reader.isRepairingCapture ? L10n.tr("Перезапускаю…") : L10n.tr("Починить захват")
                enabled: !stage.reader.isRepairingCapture
                leftPadding: 16
                rightPadding: 16
                implicitHeight: 34
                background: GlassSurface { radius: 17 }
                onClicked: stage.reader.repairCapture()
            }
        }
    }
    Rectangle {
        visible: stage.message === StageModel.Paused
        z: 5
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -30
        width: pause.implicitWidth + 28
        height: 34
        radius: 17
        color: Qt.rgba(0, 0, 0, 0.5)
        Row {
            id: pause
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon { name: "pause.circle.fill"; width: 14; height: 14; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: StageModel.pausedTitle(stage.reader.autoPaused)
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }
}
