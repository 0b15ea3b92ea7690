import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Video

// The file tab's dubbing card: the movie and where its dub goes (typed, or chosen in a file
// dialog), the level of the original sound, start; while a dub runs its step, progress and
// cancel; at its end the finished movie to show or open, or the failure. Layout and bindings
// only: the rules are in FileDubCardModel.
Card {
    id: card
    required property FileDubCardModel model
    property string title: ""
    // The dubbing-language switch's model, shared with the game tab. None: the language's name.
    property QtObject dubSwitch: null

    spacing: 10
    Component.onCompleted: card.model.refresh()
    // Shown again, or the program back in front: a speech model installed meanwhile counts.
    onVisibleChanged: if (visible) card.model.refresh()
    Connections {
        target: Qt.application
        function onStateChanged() { if (Qt.application.state === Qt.ApplicationActive) card.model.refresh() }
    }

    readonly property color amber: Qt.rgba(255 / 255, 196 / 255, 106 / 255, 1)
    readonly property color green: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 1)
    readonly property color red: Qt.rgba(255 / 255, 138 / 255, 138 / 255, 1)
    readonly property color violet: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)

    PanelTitle {
        title: card.title
        icon: "film.stack"
        hint: "Выберите видео на компьютере — программа распознает речь, переведёт, озвучит и сохранит новое видео с дубляжом рядом с оригиналом."
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Text {
            textFormat: Text.PlainText
            text: card.dubSwitch ? L10n.tr("Озвучка на") : L10n.tr("Язык озвучки")
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        FittedDubLanguageSwitch {
            objectName: "fileDubLanguageSwitch"
            visible: card.dubSwitch !== null
            Layout.fillWidth: true
            model: card.dubSwitch
        }
        Text {
            textFormat: Text.PlainText
            objectName: "fileDubLanguage"
            visible: card.dubSwitch === null
            text: card.model.languageName
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
    }
    RowLayout {
        objectName: "fileDubNeedsModel"
        Layout.fillWidth: true
        visible: card.model.needsRecognizer
        spacing: 8
        SymbolIcon { name: "exclamationmark.circle.fill"; width: 12; height: 12; color: card.amber }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: L10n.tr("Нужна модель распознавания речи: установите пакет pocketsphinx-en-us.")
            color: card.amber
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            wrapMode: Text.Wrap
        }
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: L10n.tr("Программа без спешки переводит и озвучивает весь файл и собирает новое видео с дубляжом и субтитрами (.srt). Без интернета, картинка не теряет качества.")
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }

    // Idle, done or failed: the files, the level and the start.
    ColumnLayout {
        Layout.fillWidth: true
        visible: !card.model.running
        spacing: 8

        Text {
            textFormat: Text.PlainText
            text: L10n.tr("Видео")
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            TextField {
                id: inputField
                objectName: "fileDubInput"
                Layout.fillWidth: true
                placeholderText: L10n.tr("Путь к файлу видео")
                text: card.model.input
                font.pixelSize: Theme.caption
                selectByMouse: true
                onTextEdited: card.model.input = text
            }
            SoftButton {
                text: L10n.tr("Выбрать…")
                fontSize: Theme.caption
                onClicked: {
                    openDialog.currentFolder = card.model.folder
                    openDialog.open()
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            text: L10n.tr("Сохранить как")
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            TextField {
                objectName: "fileDubOutput"
                Layout.fillWidth: true
                text: card.model.output
                font.pixelSize: Theme.caption
                selectByMouse: true
                onTextEdited: card.model.output = text
            }
            SoftButton {
                text: "…"
                fontSize: Theme.caption
                onClicked: {
                    saveDialog.currentFolder = card.model.folder
                    saveDialog.selectedFile = card.model.fileUrl(card.model.output)
                    saveDialog.open()
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SoftButton {
                objectName: "fileDubStart"
                symbol: "film"
                text: L10n.tr("Перевести файл видео")
                fontSize: Theme.caption
                enabled: card.model.canStart
                onClicked: card.model.start()
            }
            Item { Layout.fillWidth: true }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: L10n.tr("Оригинал под переводом")
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
            }
            Slider {
                Layout.fillWidth: true
                from: 0
                to: 0.6
                value: card.model.originalVolume
                focusPolicy: Qt.NoFocus
                onMoved: card.model.originalVolume = value
            }
            Text {
                textFormat: Text.PlainText
                Layout.preferredWidth: 34
                horizontalAlignment: Text.AlignRight
                text: card.model.volumeText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.model.state === "done"
            spacing: 8
            SymbolIcon { name: "checkmark.circle.fill"; width: 11; height: 11; color: card.green }
            Text {
                textFormat: Text.PlainText
                objectName: "fileDubDone"
                Layout.fillWidth: true
                text: card.model.doneText
                color: card.green
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                elide: Text.ElideMiddle
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.model.state === "done"
            spacing: 8
            SoftButton {
                symbol: "folder"
                text: L10n.tr("Показать")
                fontSize: Theme.caption - 1
                onClicked: card.model.reveal()
            }
            SoftButton {
                text: L10n.tr("Открыть")
                fontSize: Theme.caption - 1
                onClicked: card.model.open()
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: card.model.warningText !== "" && card.model.state === "done"
            text: card.model.warningText
            color: card.amber
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            objectName: "fileDubFailure"
            Layout.fillWidth: true
            visible: card.model.state === "failed"
            text: card.model.failureText
            color: card.red
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: card.model.actionProblem !== ""
            text: card.model.actionProblem
            color: card.red
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            visible: card.model.canSaveSubtitles || card.model.canSaveDubTrack
            SoftButton {
                visible: card.model.canSaveSubtitles
                symbol: "square.and.arrow.down"
                text: L10n.tr("Сохранить субтитры (.srt)")
                fontSize: Theme.caption - 1
                onClicked: {
                    subtitleDialog.currentFolder = card.model.folder
                    subtitleDialog.selectedFile = card.model.besideInput(card.model.subtitleName)
                    subtitleDialog.open()
                }
            }
            SoftButton {
                visible: card.model.canSaveDubTrack
                symbol: "waveform.badge.plus"
                text: L10n.tr("Сохранить дубляж (.m4a)")
                fontSize: Theme.caption - 1
                onClicked: {
                    trackDialog.currentFolder = card.model.folder
                    trackDialog.selectedFile = card.model.besideInput(card.model.dubTrackName)
                    trackDialog.open()
                }
            }
        }
    }

    // A dub running: its step, progress and cancel.
    ColumnLayout {
        Layout.fillWidth: true
        visible: card.model.running
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                objectName: "fileDubStep"
                Layout.fillWidth: true
                text: card.model.stepText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                text: card.model.percentText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
            }
        }
        ProgressBar {
            id: bar
            Layout.fillWidth: true
            from: 0
            to: 1
            value: card.model.progress
            background: Rectangle { implicitHeight: 4; radius: 2; color: Qt.rgba(1, 1, 1, 0.12) }
            contentItem: Item {
                implicitHeight: 4
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: card.violet
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                objectName: "fileDubDetail"
                Layout.fillWidth: true
                text: card.model.detail
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                elide: Text.ElideRight
            }
            SoftButton {
                objectName: "fileDubCancel"
                text: L10n.tr("Отмена")
                fontSize: Theme.caption - 1
                onClicked: card.model.cancel()
            }
        }
    }

    FileChooser {
        id: openDialog
        title: L10n.tr("Выберите видео для перевода")
        fileMode: FileDialog.OpenFile
        nameFilters: [L10n.tr("Видео") + " (*.mp4 *.mov *.m4v *.mkv *.avi *.webm)", L10n.tr("Все файлы") + " (*)"]
        onAccepted: card.model.chooseInput(selectedFile)
    }
    FileChooser {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Видео") + " (*.mp4 *.mov)"]
        onAccepted: card.model.chooseOutput(selectedFile)
    }
    FileChooser {
        id: subtitleDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Субтитры") + " (*.srt)"]
        onAccepted: card.model.saveSubtitles(selectedFile)
    }
    FileChooser {
        id: trackDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Звук") + " (*.m4a)"]
        onAccepted: card.model.saveDubTrack(selectedFile)
    }
}
