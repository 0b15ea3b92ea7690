import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Onboarding

// The wizard's four pages: screen access, the game window, the dubbing language and the
// subtitle zone. Each reads and writes the reader and the voice settings directly.
StackLayout {
    id: pages
    property int step: 0
    required property QtObject reader
    required property QtObject settings
    required property QtObject model
    // The streaming clients' tiles (none: no client buttons).
    property QtObject clients: null

    currentIndex: step

    component Line: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.body
    }
    // One line saying whether the page's goal is met; its text is shown as it is given.
    component Status: Rectangle {
        property bool ok: false
        property string text: ""
        readonly property color tone: ok ? pages.goalMet : pages.goalMissing
        Layout.fillWidth: true
        implicitHeight: statusLine.implicitHeight + 16
        radius: 12
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.25)
        RowLayout {
            id: statusLine
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            SymbolIcon {
                width: 14; height: 14
                name: parent.parent.ok ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
                color: parent.parent.tone
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: parent.parent.text
                color: parent.parent.tone
                font.family: Theme.fontFamily
                font.pixelSize: Theme.body
                font.weight: Font.Medium
            }
        }
    }
    readonly property color goalMet: Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1)
    readonly property color goalMissing: Qt.rgba(255 / 255, 196 / 255, 106 / 255, 1)

    // Screen access: on X11 and XWayland capture needs no permission; a Wayland-only session
    // cannot capture other windows.
    ColumnLayout {
        objectName: "onboardingAccessPage"
        spacing: 14
        Line { text: L10n.tr("Программа читает субтитры с картинки окна игры, поэтому ей нужен захват окон: в сеансе X11 или XWayland он работает без отдельного разрешения. Звук игры (для приглушения оригинала) берётся у звукового сервера PulseAudio или PipeWire при первом «Начать».") }
        Status {
            ok: pages.reader.hasScreenAccess
            text: ok ? L10n.tr("Доступ к записи экрана есть") : L10n.tr("Доступа пока нет")
        }
        Repeater {
            model: pages.model.accessHelp
            delegate: Text {
                required property string modelData
                objectName: "onboardingAccessHelp"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: L10n.tr(modelData)
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.body
            }
        }
        RowLayout {
            visible: !pages.reader.hasScreenAccess
            spacing: 8
            PillButton {
                objectName: "onboardingRelaunch"
                title: "Перезапустить"
                symbol: "arrow.clockwise"
                onClicked: pages.reader.relaunch()
            }
            PillButton {
                objectName: "onboardingCheckAccess"
                title: "Проверить"
                symbol: "checkmark.shield"
                onClicked: {
                    pages.reader.checkScreenAccess()
                    pages.model.refresh()
                }
            }
        }
        Item { Layout.fillHeight: true }
    }

    // The game window.
    ColumnLayout {
        objectName: "onboardingSourcePage"
        spacing: 10
        Line { text: L10n.tr("Открой PS Remote Play, PXPlay или Steam Link кнопкой ниже — окно само станет источником. Или выбери любое окно с игрой в списке. В игре включи субтитры и, если есть, имя говорящего.") }
        // The streaming clients: a press opens the client, whose window becomes the source.
        RowLayout {
            visible: pages.clients !== null
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: pages.clients ? pages.clients.clients : []
                delegate: PillButton {
                    required property string modelData
                    readonly property bool hasWindow: pages.model.clientHasWindow(pages.reader.sources, modelData)
                    readonly property var state: pages.clients.tile(modelData, hasWindow,
                                                                    pages.reader.launchingApp === modelData)
                    objectName: "onboardingClient-" + modelData
                    Layout.fillWidth: true
                    title: state.name || modelData
                    symbol: hasWindow ? "checkmark.circle.fill" : "play.fill"
                    enabled: state.enabled === true
                    onClicked: pages.reader.launch(modelData)
                }
            }
        }
        Status {
            ok: pages.reader.selectedSource.windowID !== undefined && pages.reader.selectedSource.windowID !== 0
            text: ok ? L10n.tr("Источник: ") + pages.reader.selectedSource.label : L10n.tr("Окно с игрой ещё не выбрано")
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 180
            clip: true
            ColumnLayout {
                width: parent.width
                spacing: 4
                Repeater {
                    model: pages.reader.sources
                    delegate: SoftButton {
                        required property var modelData
                        objectName: "onboardingSource-" + modelData.id
                        Layout.fillWidth: true
                        text: L10n.tr(modelData.label)
                        checked: modelData.id === pages.reader.selectedSourceID
                        onClicked: {
                            pages.reader.selectedSourceID = modelData.id
                            pages.reader.capturePreview()
                        }
                    }
                }
            }
        }
        SoftButton {
            symbol: "arrow.clockwise"
            text: L10n.tr("Обновить список")
            onClicked: pages.reader.refreshSources()
        }
        Item { Layout.fillHeight: true }
    }

    // The dubbing language and the download of its local voices.
    ColumnLayout {
        objectName: "onboardingLanguagePage"
        spacing: 14
        Line { text: L10n.tr("Голоса работают прямо на компьютере — без интернета и бесплатно. Скачиваются один раз. Женские роли звучат женским голосом, мужские — мужским.") }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: pages.model.languages
                delegate: SoftButton {
                    id: chip
                    required property var modelData
                    readonly property bool chosen: modelData.value === pages.model.language
                    readonly property color chosenTone: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)
                    objectName: "onboardingLanguage-" + modelData.value
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 92
                    focusPolicy: Qt.NoFocus
                    onClicked: pages.model.language = modelData.value
                    background: Rectangle {
                        radius: 14
                        color: chip.chosen ? Qt.rgba(chip.chosenTone.r, chip.chosenTone.g, chip.chosenTone.b, 0.28)
                                           : Qt.rgba(1, 1, 1, 0.06)
                        border.color: chip.chosen ? Qt.rgba(chip.chosenTone.r, chip.chosenTone.g, chip.chosenTone.b, 0.8)
                                                  : Qt.rgba(1, 1, 1, 0.12)
                    }
                    contentItem: ColumnLayout {
                        spacing: 6
                        opacity: chip.chosen ? 1 : 0.7
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            textFormat: Text.PlainText
                            text: chip.modelData.code
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 20
                            font.weight: Font.Black
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            textFormat: Text.PlainText
                            text: L10n.tr(chip.modelData.name)
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                        }
                        SymbolIcon {
                            Layout.alignment: Qt.AlignHCenter
                            width: 12; height: 12
                            name: chip.modelData.ready ? "checkmark.circle.fill" : "arrow.down.circle"
                            color: chip.modelData.ready ? pages.goalMet : Qt.rgba(1, 1, 1, 0.5)
                        }
                    }
                }
            }
        }
        // A running install, base or second engine: its step, percentage and «Отменить».
        ColumnLayout {
            objectName: "onboardingInstallProgress"
            visible: pages.model.voiceStatus === OnboardingModel.Installing
                     || pages.model.voiceStatus === OnboardingModel.ZonosInstalling
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: pages.model.progressStep
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                Text {
                    textFormat: Text.PlainText
                    text: pages.model.progressPercent
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                PillButton {
                    objectName: "onboardingCancelInstall"
                    title: "Отменить"
                    symbol: "xmark"
                    onClicked: pages.model.cancelDownload()
                }
            }
            ProgressBar {
                id: installBar
                Layout.fillWidth: true
                from: 0
                to: 1
                value: pages.model.progressValue
                background: Rectangle {
                    implicitHeight: 4
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.15)
                }
                contentItem: Item {
                    implicitHeight: 4
                    Rectangle {
                        width: installBar.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: "white"
                    }
                }
            }
        }
        Status {
            objectName: "onboardingVoicesReady"
            visible: pages.model.voiceStatus === OnboardingModel.Ready
            ok: true
            text: pages.model.voiceText
        }
        RowLayout {
            visible: pages.model.voiceStatus === OnboardingModel.Offer
            Layout.fillWidth: true
            spacing: 10
            Status {
                objectName: "onboardingVoicesMissing"
                ok: false
                text: pages.model.voiceText
            }
            PillButton {
                objectName: "onboardingDownload"
                title: "Скачать"
                symbol: "arrow.down.circle"
                primary: true
                onClicked: pages.model.download()
            }
        }
        Text {
            objectName: "onboardingInstallError"
            visible: text !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: pages.model.installError
            color: Qt.rgba(255 / 255, 154 / 255, 154 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: L10n.tr("Можно идти дальше — загрузка продолжится в фоне. Голоса героев, сервисы по ключу и остальное — по кнопке «Все настройки» внизу окна.")
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        Item { Layout.fillHeight: true }
    }

    // The subtitle zone over the last picture, moved with the sliders.
    ColumnLayout {
        objectName: "onboardingZonePage"
        spacing: 12
        Line { text: L10n.tr("Подгони рамку под строку субтитров — её же можно двигать прямо на картинке в главном окне. Лучше дождаться диалога, чтобы субтитры были на кадре.") }
        ZonePreview {
            id: zonePreview
            objectName: "onboardingZonePreview"
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            image: pages.reader.preview
            zoneTop: pages.settings.subtitleTop
            zoneBottom: pages.settings.subtitleBottom
            zoneWidth: pages.settings.subtitleWidth
            midX: pages.settings.subtitleMidX
            Text {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: !zonePreview.hasPicture
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: L10n.tr("Кадра пока нет — выбери источник на предыдущем шаге")
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.body
            }
        }
        Repeater {
            model: [{ key: "subtitleTop", title: "Верх", from: 0, to: 0.95 },
                    { key: "subtitleBottom", title: "Низ", from: 0.05, to: 1 },
                    { key: "subtitleWidth", title: "Ширина", from: 0.2, to: 1 },
                    { key: "subtitleCenter", title: "Сдвиг", from: 0, to: 1 }]
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.preferredWidth: 90
                    textFormat: Text.PlainText
                    text: L10n.tr(modelData.title)
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                Slider {
                    objectName: "onboardingZone-" + modelData.key
                    Layout.fillWidth: true
                    from: modelData.from
                    to: modelData.to
                    value: pages.settings[modelData.key]
                    focusPolicy: Qt.NoFocus
                    onMoved: pages.settings[modelData.key] = value
                }
                Text {
                    Layout.preferredWidth: 40
                    horizontalAlignment: Text.AlignRight
                    textFormat: Text.PlainText
                    text: Math.round(pages.settings[modelData.key] * 100) + "%"
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption - 1
                }
            }
        }
        PillButton {
            objectName: "onboardingRefreshPicture"
            title: "Обновить кадр"
            symbol: "camera.viewfinder"
            onClicked: pages.reader.capturePreview()
        }
        Item { Layout.fillHeight: true }
    }
}
