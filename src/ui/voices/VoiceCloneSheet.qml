import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The cloning sheet: a name, a gender, one to five recordings, the consent and the hero who
// gets the new voice. Open exactly while the model says so; a failure stays inside it.
Popup {
    id: popup
    required property VoiceCloneSheetModel sheet

    objectName: "voiceCloneSheet"
    anchors.centerIn: parent
    width: 500
    modal: true
    padding: 22
    visible: sheet.open
    onAboutToShow: nameField.text = ""
    onClosed: sheet.close()
    background: Rectangle { radius: 14; color: "#1d1b26"; border.color: Qt.rgba(1, 1, 1, 0.14) }

    ColumnLayout {
        width: parent.width
        spacing: 14
        Text {
            text: L10n.tr("Клонировать голос")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Загрузи 1–5 записей чистой речи одного человека (всего от минуты, без музыки и шума). ElevenLabs создаст голос, который появится в списке голосов. Нужен платный тариф ElevenLabs и ключ с правом Voices: Write.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
        }
        TextField {
            id: nameField
            objectName: "cloneName"
            Layout.fillWidth: true
            placeholderText: L10n.tr("Название голоса")
            onTextEdited: popup.sheet.name = text
        }
        RowLayout {
            spacing: 8
            Text {
                text: L10n.tr("Пол")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            TabBar {
                currentIndex: popup.sheet.female ? 1 : 0
                TabButton { text: L10n.tr("Мужской"); width: implicitWidth + 16; onClicked: popup.sheet.female = false }
                TabButton { text: L10n.tr("Женский"); width: implicitWidth + 16; onClicked: popup.sheet.female = true }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "cloneFiles"
                text: L10n.tr("Выбрать записи…")
                onClicked: fileDialog.open()
            }
            Text {
                Layout.fillWidth: true
                text: popup.sheet.filesLabel
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: L10n.tr("Назначить персонажу")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            ComboBox {
                Layout.fillWidth: true
                model: popup.sheet.assignChoices
                currentIndex: popup.sheet.assignIndex
                onActivated: index => popup.sheet.assignIndex = index
                font.pixelSize: Theme.caption
                delegate: ItemDelegate {
                    required property var modelData
                    width: parent ? parent.width : 200
                    contentItem: Text { text: modelData; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: Theme.caption }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            CheckBox {
                objectName: "cloneConsent"
                Layout.alignment: Qt.AlignTop
                checked: popup.sheet.consent
                onToggled: popup.sheet.consent = checked
            }
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("Это мой голос, или у меня есть согласие человека, чей это голос")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                TapHandler { onTapped: popup.sheet.consent = !popup.sheet.consent }
            }
        }
        Text {
            objectName: "cloneError"
            visible: popup.sheet.error !== ""
            Layout.fillWidth: true
            text: popup.sheet.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.fault
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        RowLayout {
            Layout.fillWidth: true
            BusyIndicator {
                visible: popup.sheet.working
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Item { Layout.fillWidth: true }
            Button {
                text: L10n.tr("Отмена")
                onClicked: popup.sheet.close()
            }
            Button {
                objectName: "cloneCreate"
                text: L10n.tr("Создать голос")
                highlighted: true
                enabled: popup.sheet.canCreate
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
    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFiles
        nameFilters: [L10n.tr("Звук") + " (*.mp3 *.wav *.m4a *.aac *.flac *.ogg *.opus *.webm)"]
        onAccepted: popup.sheet.setFiles(selectedFiles)
    }
}
