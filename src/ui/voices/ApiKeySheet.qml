import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The key sheet of one cloud provider: where its key is made, the key (never shown back)
// and, for Azure, the region of the resource. Open exactly while the panel model names a
// provider: every way of closing goes through the model, so the binding stays in charge.
Popup {
    id: sheet
    required property VoicesPanelModel panel

    objectName: "apiKeySheet"
    anchors.centerIn: parent
    width: 440
    modal: true
    padding: 22
    visible: panel.editingKeyFor !== ""
    onAboutToShow: {
        keyField.text = ""
        regionField.text = panel.keySheetRegion
        keyField.forceActiveFocus()
    }
    onClosed: panel.closeKeySheet()
    background: Rectangle { radius: 14; color: "#1d1b26"; border.color: Qt.rgba(1, 1, 1, 0.14) }

    function save() {
        if (keyField.text.trim() === "") return
        panel.saveKey(keyField.text, regionField.text)
    }

    ColumnLayout {
        width: parent.width
        spacing: 14
        Text {
            textFormat: Text.PlainText
            text: sheet.panel.keySheetTitle
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title
            font.weight: Font.DemiBold
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.panel.keySheetHint
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
        }
        SoftButton {
            visible: sheet.panel.keySheetLinkLabel !== ""
            symbol: "safari"
            text: sheet.panel.keySheetLinkLabel
            textColor: Theme.chosen
            fontSize: Theme.callout
            onClicked: Qt.openUrlExternally(sheet.panel.keySheetLink)
        }
        TextField {
            id: keyField
            objectName: "apiKeyField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: L10n.tr("Вставь ключ")
            onAccepted: sheet.save()
        }
        TextField {
            id: regionField
            Layout.fillWidth: true
            visible: sheet.panel.keySheetAzure
            placeholderText: L10n.tr("Регион ресурса, например westeurope")
            onAccepted: sheet.save()
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.panel.keySheetFootnote
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                visible: sheet.panel.keySheetHasKey
                text: L10n.tr("Удалить ключ")
                onClicked: sheet.panel.deleteKey()
            }
            Item { Layout.fillWidth: true }
            Button {
                text: L10n.tr("Отмена")
                onClicked: sheet.panel.closeKeySheet()
            }
            Button {
                objectName: "apiKeySave"
                text: L10n.tr("Сохранить")
                highlighted: true
                enabled: keyField.text.trim() !== ""
                onClicked: sheet.save()
            }
        }
    }
    Shortcut {
        enabled: sheet.visible
        sequence: "Escape"
        onActivated: sheet.panel.closeKeySheet()
    }
}
