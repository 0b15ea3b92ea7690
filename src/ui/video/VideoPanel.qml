import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The video panel: the method and the video's language (locked while reading runs), the
// browser-extension row, which says whether captions arrive from the extension and shows how
// to install it, and in the expert view the saving of the voiced phrases as subtitles and the
// dub track's recording. Layout and bindings only: the rules are in VideoPanelModel.
Card {
    id: panel
    required property QtObject captions
    property QtObject model: null
    property QtObject reader: null
    // The dubbing-language switch's model, shared with the game tab.
    property QtObject dubSwitch: null
    // The video translator's choice model. None: no translator row.
    property QtObject translator: null
    property bool expert: false
    property string title: ""
    readonly property bool locked: panel.reader !== null && panel.reader.isRunning

    spacing: 10
    // Shown again: a package installed meanwhile counts.
    onVisibleChanged: if (visible && panel.model) panel.model.recheck()

    PanelTitle {
        title: panel.title
        icon: "play.rectangle.fill"
        hint: "Видео из браузера или любого окна переводится и озвучивается выбранным голосом. Оригинал приглушается, как в закадровом переводе."
    }

    // A titled row: the title in a fixed width at the left, the control after it; where the
    // control does not fit beside the title (a narrow side column, longer Ukrainian words) it
    // stands under it.
    component SettingRow: GridLayout {
        id: settingRow
        property string title: ""
        default property alias content: holder.data
        readonly property bool beside: 84 + 10 + holder.implicitWidth <= width
        Layout.fillWidth: true
        columns: beside ? 2 : 1
        columnSpacing: 10
        rowSpacing: 4
        Text {
            textFormat: Text.PlainText
            Layout.preferredWidth: settingRow.beside ? 84 : -1
            Layout.fillWidth: !settingRow.beside
            text: L10n.tr(settingRow.title)
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            elide: Text.ElideRight
        }
        RowLayout {
            id: holder
            Layout.fillWidth: true
            spacing: 6
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        visible: panel.model !== null

        SettingRow {
            title: "Окно"
            enabled: !panel.locked
            ComboBox {
                id: windowPicker
                objectName: "videoWindow"
                Layout.fillWidth: true
                model: panel.model ? panel.model.windowChoices : []
                textRole: "label"
                valueRole: "id"
                currentIndex: panel.model ? panel.model.windowIndex : 0
                onActivated: index => panel.reader.selectedSourceID = valueAt(index)
                font.pixelSize: Theme.caption
            }
            SoftButton {
                objectName: "videoWindowRefresh"
                symbol: "arrow.clockwise"
                implicitWidth: 24
                implicitHeight: 24
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: L10n.tr("Обновить список окон")
                onClicked: if (panel.reader) panel.reader.refreshSources()
            }
        }
        SettingRow {
            title: "Способ"
            ChipSegment {
                Layout.fillWidth: true
                enabled: !panel.locked
                chipName: "videoMethod"
                options: [{ value: "subtitles", title: "По субтитрам" },
                          { value: "speech", title: "По голосу" }]
                selection: panel.model ? panel.model.method : undefined
                onSelected: value => panel.model.method = value
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "videoMethodNote"
            Layout.fillWidth: true
            text: panel.model ? panel.model.methodNote : ""
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        SettingRow {
            title: "Язык видео"
            ComboBox {
                objectName: "videoLanguage"
                visible: panel.model !== null && panel.model.method === "speech"
                enabled: !panel.locked
                Layout.fillWidth: true
                model: panel.model ? panel.model.languageTitles : []
                currentIndex: panel.model ? panel.model.languageIndex : 0
                onActivated: index => panel.model.languageIndex = index
                font.pixelSize: Theme.caption
            }
            RowLayout {
                objectName: "videoLanguageDetected"
                visible: panel.model !== null && panel.model.method !== "speech"
                Layout.fillWidth: true
                spacing: 4
                SymbolIcon { name: "sparkles"; width: 11; height: 11; color: Qt.rgba(1, 1, 1, 0.75); Layout.alignment: Qt.AlignTop; Layout.topMargin: 2 }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: panel.model ? panel.model.detectedText : ""
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The expert's recogniser choice; a language only the local model hears decides it.
    ColumnLayout {
        objectName: "videoRecognizerRow"
        Layout.fillWidth: true
        spacing: 4
        visible: panel.model !== null && panel.expert && panel.model.method === "speech"
        SettingRow {
            title: "Распознавание"
            ChipSegment {
                Layout.fillWidth: true
                enabled: panel.model !== null && !panel.locked && !panel.model.recognizerLocked
                chipName: "videoRecognizer"
                options: [{ value: "system", title: "Системное" },
                          { value: "whisper", title: "Точное" }]
                selection: panel.model ? panel.model.recognizer : undefined
                onSelected: value => panel.model.recognizer = value
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "videoRecognizerNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: panel.model ? panel.model.recognizerNote : ""
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
    }

    // Not locked while reading runs: the next line is dubbed into the new language.
    RowLayout {
        objectName: "videoDubLanguageRow"
        Layout.fillWidth: true
        visible: panel.dubSwitch !== null
        spacing: 10
        Text {
            textFormat: Text.PlainText
            Layout.preferredWidth: 84
            text: L10n.tr("Озвучка на")
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            elide: Text.ElideRight
        }
        FittedDubLanguageSwitch {
            Layout.fillWidth: true
            model: panel.dubSwitch
        }
    }

    // The expert's translator of the video's phrases, with what it does.
    ColumnLayout {
        objectName: "videoTranslatorRow"
        Layout.fillWidth: true
        spacing: 4
        visible: panel.translator !== null && panel.expert
        SettingRow {
            title: "Перевод"
            Loader {
                Layout.fillWidth: true
                active: panel.translator !== null
                sourceComponent: TranslatorPicker { model: panel.translator }
            }
        }
        Loader {
            Layout.fillWidth: true
            active: panel.translator !== null
            sourceComponent: TranslatorNote { model: panel.translator }
        }
    }

    // Whether the chosen languages work here without the internet: one line each for speech
    // recognition (speech method only) and the translation.
    ColumnLayout {
        objectName: "videoReadiness"
        Layout.fillWidth: true
        spacing: 6
        visible: panel.model !== null
        Repeater {
            model: panel.model ? panel.model.readinessRows : []
            delegate: RowLayout {
                required property var modelData
                objectName: "readiness_" + modelData.name
                property string outcome: modelData.outcome
                property string text: modelData.text
                Layout.fillWidth: true
                spacing: 6
                SymbolIcon {
                    Layout.alignment: Qt.AlignVCenter
                    width: 12; height: 12
                    name: modelData.outcome === "ready" ? "checkmark.circle.fill"
                        : modelData.outcome === "missing" ? "exclamationmark.circle.fill" : "clock"
                    color: modelData.outcome === "ready" ? Qt.rgba(123 / 255, 224 / 255, 160 / 255, 1)
                         : modelData.outcome === "missing" ? Qt.rgba(1, 196 / 255, 106 / 255, 1) : Qt.rgba(1, 1, 1, 0.5)
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: modelData.text
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon { name: "puzzlepiece.extension"; width: 12; height: 12 }
            Text {
                textFormat: Text.PlainText
                text: L10n.tr("YouTube в браузере")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Row {
                id: arriving
                objectName: "captionsArriving"
                spacing: 4
                property date now: new Date()
                visible: panel.captions.lastAt !== undefined && panel.captions.lastAt !== null
                         && panel.captions.arrivingAt(now)
                Timer {
                    interval: 5000
                    repeat: true
                    running: true
                    onTriggered: arriving.now = new Date()
                }
                // Redrawn at once when a caption comes, not only at the next tick.
                Connections {
                    target: panel.captions
                    function onLastAtChanged() { arriving.now = new Date() }
                }
                SymbolIcon { name: "checkmark.circle.fill"; width: 11; height: 11; color: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 1) }
                Text {
                    textFormat: Text.PlainText
                    text: "субтитры приходят"
                    color: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 1)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption - 1
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: L10n.tr("Расширение для Chrome, Chromium, Edge или Brave передаёт субтитры YouTube точным текстом — без чтения экрана, быстрее и без нагрузки на компьютер.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        MoreSection {
            title: "Как установить"
            spacing: 6
            SoftButton {
                objectName: "revealExtension"
                symbol: "folder"
                text: L10n.tr("Показать папку расширения")
                fontSize: Theme.caption
                onClicked: panel.captions.revealExtension()
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: panel.captions.revealProblem !== ""
                text: panel.captions.revealProblem
                color: Qt.rgba(1, 0.55, 0.5, 1)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                wrapMode: Text.Wrap
            }
            Repeater {
                model: [
                    L10n.tr("1. В браузере откройте адрес **chrome://extensions** и включите **«Режим разработчика»**."),
                    L10n.tr("2. Нажмите **«Загрузить распакованное»** и выберите папку **«Browser Extension»** (её покажет кнопка выше)."),
                    L10n.tr("3. Откройте видео на YouTube, выберите окно браузера здесь и нажмите **«Начать»**. Субтитры YouTube включатся сами."),
                    L10n.tr("4. Значок TOLVERAMIN на панели браузера: **озвучка**, **двойные субтитры** (оригинал и перевод в плеере, слово — по щелчку) и пауза после каждой фразы. Для двойных субтитров «Начать» не нужно — достаточно открытой программы."),
                    L10n.tr("После обновления программы нажмите кнопку выше ещё раз и ⟳ у расширения на странице chrome://extensions."),
                    L10n.tr("Firefox пока не поддерживается: расширение сделано для браузеров на основе Chromium.")
                ]
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    // Only the steps' own bold marks are markup: anything else stands as written.
                    textFormat: Text.StyledText
                    text: modelData.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                                   .replace(/\*\*(.+?)\*\*/g, "<b>$1</b>")
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // A fixed-width row here held the whole card wider than the side column: the pointer wraps.
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon { name: "film.stack"; width: 11; height: 11; color: Qt.rgba(1, 1, 1, 0.5); Layout.alignment: Qt.AlignTop; Layout.topMargin: 1 }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: L10n.tr("Перевести файл целиком — во вкладке «Файл».")
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        visible: panel.model !== null && panel.expert

        MoreSection {
            objectName: "videoLook"
            title: "Оформление"
            spacing: 6
            // Wraps: both buttons do not fit beside each other in Ukrainian or a narrow panel.
            Flow {
                Layout.fillWidth: true
                spacing: 8
                SoftButton {
                    objectName: "chooseVideoBackdrop"
                    text: L10n.tr("Свой фон для видео…")
                    fontSize: Theme.caption
                    onClicked: backdropDialog.open()
                }
                SoftButton {
                    objectName: "resetVideoBackdrop"
                    visible: panel.model !== null && panel.model.backdrop.custom
                    text: L10n.tr("Вернуть стандартный")
                    fontSize: Theme.caption
                    onClicked: panel.model.backdrop.reset()
                }
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: L10n.tr("Картинка хранится только на этом компьютере и видна только вам.")
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                objectName: "videoBackdropError"
                Layout.fillWidth: true
                visible: text !== ""
                text: panel.model ? panel.model.backdrop.error : ""
                color: Qt.rgba(1, 138 / 255, 138 / 255, 1)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                wrapMode: Text.Wrap
            }
        }
        // The phrase count beside the button, or under it where both do not fit.
        GridLayout {
            id: subtitleRow
            Layout.fillWidth: true
            columns: saveSubtitles.implicitWidth + cueCount.implicitWidth + 16 <= width ? 3 : 1
            columnSpacing: 5
            rowSpacing: 2
            SoftButton {
                id: saveSubtitles
                objectName: "saveVideoSubtitles"
                symbol: "square.and.arrow.down"
                text: L10n.tr("Сохранить субтитры (.srt)")
                fontSize: Theme.caption
                enabled: panel.model !== null && panel.model.cueCount > 0
                onClicked: {
                    panel.model.refresh()
                    subtitleDialog.currentFolder = panel.model.inHome("")
                    subtitleDialog.selectedFile = panel.model.inHome(panel.model.subtitleName)
                    subtitleDialog.open()
                }
            }
            Item { visible: subtitleRow.columns === 3; Layout.fillWidth: true }
            Text {
                id: cueCount
                textFormat: Text.PlainText
                objectName: "videoCueCount"
                visible: panel.model !== null && panel.model.cueCount > 0
                text: L10n.tr("Фраз: ") + (panel.model ? panel.model.cueCount : 0)
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
            }
        }
        SwitchRow {
            objectName: "recordDubRow"
            title: "Записывать дубляж в файл"
            detail: "Голос перевода от «Начать» до «Остановить», паузы на своих местах — дорожку можно наложить на видео в любом редакторе."
            checked: panel.model !== null && panel.model.recordDub
            onToggled: on => panel.model.recordDub = on
        }
        SoftButton {
            objectName: "saveVideoDubTrack"
            visible: panel.model !== null && panel.model.canSaveDubTrack
            symbol: "waveform.badge.plus"
            text: L10n.tr("Сохранить дубляж (.m4a)")
            fontSize: Theme.caption
            onClicked: {
                trackDialog.currentFolder = panel.model.inHome("")
                trackDialog.selectedFile = panel.model.inHome(panel.model.dubTrackName)
                trackDialog.open()
            }
        }
    }

    FileChooser {
        id: backdropDialog
        fileMode: FileDialog.OpenFile
        nameFilters: [L10n.tr("Картинки") + " (*.jpg *.jpeg *.png *.webp *.bmp *.gif *.tif *.tiff)"]
        onAccepted: panel.model.backdrop.choose(selectedFile)
    }
    FileChooser {
        id: subtitleDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Субтитры") + " (*.srt)"]
        onAccepted: panel.model.saveSubtitles(selectedFile)
    }
    FileChooser {
        id: trackDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Звук") + " (*.m4a)"]
        onAccepted: panel.model.saveDubTrack(selectedFile)
    }
}
