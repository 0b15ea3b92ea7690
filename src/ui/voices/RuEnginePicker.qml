import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The fast voices' offer and installation, the note on the Latin languages' voices, or (in the
// expert view) the choice of the Russian voice engine. What shows is the model's `form`.
ColumnLayout {
    id: picker
    required property RuEnginePickerModel model

    // Its own flag, not `visible`: an item's visible follows its parent's, so a holder that
    // showed it by its visible would never show it again once hidden.
    readonly property bool shown: model.form !== "none"
    visible: shown
    Layout.fillWidth: true
    spacing: 6

    // --- The note on the Latin languages -----------------------------------------------
    Text {
        objectName: "ruEngineNote"
        visible: picker.model.form === "note"
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        text: L10n.tr("Голоса героев — те же, что в русской озвучке. Без интернета.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }

    // --- The engine choice -----------------------------------------------------------------
    RowLayout {
        visible: picker.model.form === "picker"
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: L10n.tr("Русский голос")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        ChipSegment {
            Layout.maximumWidth: 230
            Layout.fillWidth: true
            chipName: "ruEngine"
            options: [{ value: "qwen", title: "Живой" }, { value: "zonos", title: "Быстрый" }]
            selection: picker.model.ruEngine
            onSelected: value => picker.model.setRuEngine(value)
        }
        Item { Layout.fillWidth: true }
    }
    Text {
        objectName: "ruEngineFastNote"
        visible: picker.model.form === "picker" && picker.model.fastNoteShown
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        text: L10n.tr("Ваши голоса и голоса героев, начинает говорить почти сразу.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }

    // --- The offer: installing ---------------------------------------------------------------
    ColumnLayout {
        visible: picker.model.form === "offer" && picker.model.installing
        Layout.fillWidth: true
        spacing: 6
        Text {
            objectName: "ruEngineStep"
            Layout.fillWidth: true
            text: picker.model.installStep
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        ProgressBar {
            Layout.fillWidth: true
            from: 0
            to: 1
            value: picker.model.installProgress
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("Можно играть дальше — установка идёт в фоне.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            SoftButton {
                objectName: "ruEngineCancel"
                text: L10n.tr("Отменить")
                fontSize: 11
                onClicked: picker.model.cancel()
            }
        }
    }

    // --- The offer: the download ---------------------------------------------------------------
    ColumnLayout {
        visible: picker.model.form === "offer" && !picker.model.installing
        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "ruEngineOfferTitle"
                    text: picker.model.offerTitle
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                Text {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    text: L10n.tr("Начинает говорить в 5–10 раз быстрее · ~1,7 ГБ · один раз")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
            SoftButton {
                objectName: "ruEngineDownload"
                enabled: picker.model.downloadEnabled
                text: L10n.tr("Скачать")
                fontSize: Theme.caption
                onClicked: picker.model.download()
            }
        }
        Text {
            visible: picker.model.unpinnedNote !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: picker.model.unpinnedNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 196 / 255, 106 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        Text {
            visible: picker.model.installError !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: picker.model.installError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 154 / 255, 154 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }
}
