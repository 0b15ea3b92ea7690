import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Studio

// The sheet that makes a local voice from the user's own voice: the name, the gender, the
// consent phrase to read, the recorder with its meter, the consent tick and "Создать голос".
// Open exactly while the model says so; a failure stays inside it.
Popup {
    id: popup
    required property OwnVoiceSheetModel sheet

    objectName: "ownVoiceSheet"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    padding: 20
    visible: sheet.shown
    closePolicy: Popup.NoAutoClose
    onAboutToShow: nameField.text = sheet.title
    background: Rectangle { radius: 14; color: Qt.rgba(28 / 255, 24 / 255, 48 / 255, 1) }

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            PanelTitle { title: "Записать свой голос"; icon: "mic" }
            Item { Layout.fillWidth: true }
            SoftButton {
                objectName: "ownVoiceClose"
                text: L10n.tr("Закрыть")
                fontSize: Theme.caption
                onClicked: popup.sheet.close()
            }
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Голос записывается только с микрофона — так в программу попадает лишь живой голос того, кто сидит за компьютером. Чужие записи и голоса актёров добавить нельзя.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        TextField {
            id: nameField
            objectName: "ownVoiceName"
            Layout.fillWidth: true
            placeholderText: L10n.tr("Название голоса")
            onTextEdited: popup.sheet.title = text
        }
        ChipSegment {
            Layout.fillWidth: true
            chipName: "ownVoiceGender"
            options: [{ value: "male", title: "Мужской" }, { value: "female", title: "Женский" }]
            selection: popup.sheet.gender
            onSelected: value => popup.sheet.gender = value
        }
        Text {
            text: L10n.tr("Прочитайте вслух, спокойно и чётко, в тишине:")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: phrase.implicitHeight + 20
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                id: phrase
                objectName: "ownVoicePhrase"
                anchors.fill: parent
                anchors.margins: 10
                // Russian in every interface language: it is what the recording must hold.
                text: popup.sheet.consentPhrase
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SoftButton {
                objectName: "ownVoiceRecord"
                enabled: popup.sheet.recordEnabled
                symbol: popup.sheet.recordSymbol
                text: popup.sheet.recordTitle
                fontSize: Theme.caption
                onClicked: popup.sheet.toggleRecording()
            }
            ProgressBar {
                objectName: "ownVoiceLevel"
                visible: popup.sheet.recorder.recording
                implicitWidth: 80
                from: 0
                to: 1
                value: popup.sheet.recorder.level
                palette.highlight: Qt.rgba(1, 138 / 255, 138 / 255, 1)
            }
            Text {
                objectName: "ownVoiceElapsed"
                text: popup.sheet.elapsed
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            SoftButton {
                objectName: "ownVoiceListen"
                visible: popup.sheet.recorded
                symbol: "play.fill"
                text: L10n.tr("Прослушать")
                fontSize: Theme.caption
                onClicked: popup.sheet.listen()
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            objectName: "ownVoiceTooShort"
            visible: popup.sheet.tooShort
            Layout.fillWidth: true
            text: L10n.tr("Слишком коротко — прочитайте весь текст (8–20 с).")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 196 / 255, 106 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            CheckBox {
                objectName: "ownVoiceConsent"
                Layout.alignment: Qt.AlignTop
                checked: popup.sheet.consent
                onToggled: popup.sheet.consent = checked
            }
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("Это мой собственный голос, и я согласен(на) на его использование в TOLVERAMIN")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                TapHandler { onTapped: popup.sheet.consent = !popup.sheet.consent }
            }
        }
        Text {
            objectName: "ownVoiceError"
            visible: popup.sheet.error !== ""
            Layout.fillWidth: true
            text: popup.sheet.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 138 / 255, 138 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            BusyIndicator {
                visible: popup.sheet.busy
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Text {
                visible: popup.sheet.busy
                text: L10n.tr("Проверяю запись и создаю голос…")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            Item { Layout.fillWidth: true }
            PillButton {
                objectName: "ownVoiceCreate"
                primary: true
                title: "Создать голос"
                enabled: popup.sheet.createEnabled
                onClicked: popup.sheet.create()
            }
        }
    }
    Shortcut {
        enabled: popup.visible
        sequence: "Escape"
        onActivated: popup.sheet.close()
    }
    Shortcut {
        enabled: popup.visible
        sequences: ["Return", "Enter"]
        onActivated: popup.sheet.create()
    }
}
