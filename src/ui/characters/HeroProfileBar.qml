import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// The game profiles bar: the current game with the menu of games (switch, new, rename,
// delete, save and load the game's characters) and the line the last file action left.
// Layout and dialogs only: the rules are in HeroProfileBarModel.
ColumnLayout {
    id: bar
    required property HeroProfileBarModel model

    spacing: 6
    Layout.fillWidth: true

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            text: L10n.tr("Игра")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        SoftButton {
            id: menuButton
            objectName: "profileMenu"
            text: bar.model.profileName
            fontSize: Theme.caption
            leftPadding: 8
            rightPadding: 8
            background: GlassSurface { radius: 11 }
            onClicked: profileMenu.popup(menuButton, 0, menuButton.height)
        }
        Item { Layout.fillWidth: true }
    }
    Text {
        objectName: "profileMessage"
        visible: text !== ""
        Layout.fillWidth: true
        text: bar.model.message
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }

    Menu {
        id: profileMenu
        Instantiator {
            model: bar.model.profiles
            delegate: PlainMenuItem {
                required property var modelData
                objectName: "profile-" + modelData.id
                text: modelData.name
                checkable: true
                checked: modelData.current
                onTriggered: bar.model.switchTo(modelData.id)
            }
            onObjectAdded: (index, object) => profileMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => profileMenu.removeItem(object)
        }
        MenuSeparator {}
        PlainMenuItem {
            objectName: "newGame"
            text: L10n.tr("Новая игра…")
            onTriggered: prompt.ask("create", "")
        }
        PlainMenuItem {
            objectName: "renameGame"
            text: L10n.tr("Переименовать…")
            onTriggered: prompt.ask("rename", bar.model.profileName)
        }
        PlainMenuItem {
            objectName: "deleteGame"
            text: L10n.tr("Удалить эту игру…")
            enabled: bar.model.canDelete
            visible: bar.model.canDelete
            height: visible ? implicitHeight : 0
            onTriggered: deleteQuestion.open()
        }
        MenuSeparator {}
        PlainMenuItem {
            objectName: "exportHeroes"
            text: L10n.tr("Экспорт героев…")
            onTriggered: {
                saveDialog.selectedFile = bar.model.suggestedFile()
                saveDialog.open()
            }
        }
        PlainMenuItem {
            objectName: "importHeroes"
            text: L10n.tr("Импорт героев…")
            enabled: !bar.model.busy
            onTriggered: openDialog.open()
        }
    }

    // The program's one-field prompt: the game's name.
    Dialog {
        id: prompt
        objectName: "gameNamePrompt"
        property string purpose: ""
        function ask(what, value) {
            purpose = what
            field.text = value
            open()
            field.forceActiveFocus()
            field.selectAll()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 300
        contentItem: ColumnLayout {
            spacing: 8
            Label { textFormat: Text.PlainText; text: L10n.tr("Название игры") }
            TextField {
                id: field
                objectName: "gameNameField"
                Layout.preferredWidth: 240
                Layout.preferredHeight: 24
                onAccepted: prompt.accept()
            }
        }
        footer: DialogButtonBox {
            Button { objectName: "gameNameDone"; text: L10n.tr("Готово"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: L10n.tr("Отмена"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: purpose === "create" ? bar.model.createGame(field.text) : bar.model.rename(field.text)
    }
    Dialog {
        id: deleteQuestion
        objectName: "deleteGameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        contentItem: ColumnLayout {
            spacing: 8
            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: bar.model.deleteQuestion; wrapMode: Text.WordWrap; font.bold: true }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: L10n.tr("Герои этой игры уйдут в Корзину — оттуда их можно вернуть. Свои созданные голоса останутся.")
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmDeleteGame"
                text: L10n.tr("Удалить")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { deleteQuestion.close(); bar.model.deleteCurrent() }
            }
            Button { text: L10n.tr("Отмена"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }
    // A checked file shows what it brings before anything is added.
    Dialog {
        id: importQuestion
        objectName: "importDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        visible: bar.model.importPending
        closePolicy: Popup.NoAutoClose
        contentItem: ColumnLayout {
            spacing: 6
            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: bar.model.importSummary; wrapMode: Text.WordWrap; font.bold: true }
            Label {
                visible: bar.model.importVoices.length > 0
                textFormat: Text.PlainText
                text: L10n.tr("Свои голоса для локального движка:")
            }
            Repeater {
                model: bar.model.importVoices
                delegate: Label {
                    required property string modelData
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "• " + modelData
                    elide: Text.ElideRight
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmImport"
                text: L10n.tr("Импортировать")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: bar.model.confirmImport()
            }
            Button {
                text: L10n.tr("Отмена")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: bar.model.cancelImport()
            }
        }
    }
    FileChooser {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Герои") + " (*.json)"]
        onAccepted: bar.model.exportTo(selectedFile)
    }
    FileChooser {
        id: openDialog
        fileMode: FileDialog.OpenFile
        nameFilters: [L10n.tr("Герои") + " (*.json)"]
        onAccepted: bar.model.importFrom(openDialog.selectedFile)
    }
}
