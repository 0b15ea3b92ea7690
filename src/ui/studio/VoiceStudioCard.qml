import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Studio

// The voice studio card of the characters tab: the help link, the buttons that open the design
// sheet and the own-voice sheet (once the local Russian voices are there), and the list of the
// voices made so far with their users, "Дать герою", a sample and the delete button.
Card {
    id: card
    required property VoiceStudioModel model
    property string title: "Свой голос"

    objectName: "voiceStudioCard"
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        PanelTitle { title: card.title; icon: "wand.and.sparkles" }
        Item { Layout.fillWidth: true }
        SoftButton {
            id: helpButton
            objectName: "voiceStudioHelpButton"
            symbol: "questionmark.circle"
            text: L10n.tr("Как это работает")
            fontSize: 11
            implicitHeight: 24
            leftPadding: 10
            rightPadding: 10
            background: GlassSurface { radius: 12 }
            onClicked: help.visible ? help.close() : help.open()
            VoiceStudioHelp {
                id: help
                y: helpButton.height + 4
                x: helpButton.width - width
            }
        }
    }
    Flow {
        visible: card.model.ready
        Layout.fillWidth: true
        spacing: 8
        PillButton {
            objectName: "voiceStudioCreate"
            title: card.model.createButtonTitle
            symbol: "sparkles"
            onClicked: card.model.openForm()
        }
        PillButton {
            objectName: "voiceStudioOwn"
            title: "Записать свой голос…"
            symbol: "mic"
            onClicked: card.model.ownVoice.open()
        }
    }
    Text {
        visible: !card.model.ready
        Layout.fillWidth: true
        text: L10n.tr("Нужны локальные русские голоса — скачайте их в «Инструкция» → «Модели».")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 196 / 255, 106 / 255, 1)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
    }
    Rectangle {
        visible: card.model.voices.length > 0
        Layout.fillWidth: true
        height: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    Repeater {
        model: card.model.voices
        RowLayout {
            id: row
            required property var modelData
            required property int index
            objectName: "studioVoice." + modelData.id
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.preferredWidth: 16
                text: row.modelData.mark
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.Bold
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    objectName: "studioVoiceName"
                    Layout.fillWidth: true
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "studioVoiceUsers"
                    Layout.fillWidth: true
                    text: row.modelData.users
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
            SoftButton {
                id: giveButton
                objectName: "studioGive"
                text: L10n.tr("Дать герою")
                fontSize: 11
                onClicked: giveMenu.popup()
                Menu {
                    id: giveMenu
                    objectName: "studioGiveMenu"
                    MenuItem {
                        visible: card.model.characters.length === 0
                        height: visible ? implicitHeight : 0
                        enabled: false
                        contentItem: Text {
                            text: L10n.tr("Героев пока нет — они появятся по ходу игры")
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                        }
                    }
                    Repeater {
                        model: card.model.characters
                        MenuItem {
                            required property var modelData
                            objectName: "studioGiveTo." + modelData.name
                            contentItem: Text {
                                text: modelData.name
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption
                            }
                            onTriggered: card.model.give(row.modelData.id, modelData.id)
                        }
                    }
                }
            }
            SoftButton {
                objectName: "studioPlay"
                symbol: "play.fill"
                implicitWidth: 24
                implicitHeight: 24
                padding: 0
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr("Послушать")
                background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, 0.16) }
                onClicked: card.model.play(row.modelData.id)
            }
            SoftButton {
                objectName: "studioDelete"
                symbol: "trash"
                implicitWidth: 24
                implicitHeight: 24
                padding: 0
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr("Удалить голос")
                onClicked: card.model.askDelete(row.modelData.id)
            }
        }
    }

    // --- The design sheet ------------------------------------------------------------------
    Popup {
        id: form
        objectName: "voiceStudioForm"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 400
        modal: true
        padding: 20
        closePolicy: Popup.NoAutoClose
        visible: card.model.formShown
        onAboutToShow: { nameField.text = card.model.title; detailsField.text = card.model.details }
        background: Rectangle { radius: 14; color: Qt.rgba(28 / 255, 24 / 255, 48 / 255, 1) }
        ColumnLayout {
            width: form.availableWidth
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                PanelTitle { title: "Свой голос"; icon: "wand.and.sparkles" }
                Item { Layout.fillWidth: true }
                SoftButton {
                    objectName: "voiceStudioFormClose"
                    text: L10n.tr("Закрыть")
                    fontSize: Theme.caption
                    onClicked: card.model.closeForm()
                }
            }
            Text {
                Layout.fillWidth: true
                text: L10n.tr("Опишите голос — модель придумает новый (не копию реального человека). Потом отдайте его любому герою. Только для русской озвучки, работает без интернета.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    id: nameField
                    objectName: "voiceStudioName"
                    Layout.fillWidth: true
                    placeholderText: L10n.tr("Название голоса")
                    onTextEdited: card.model.title = text
                    // A successful design empties the form.
                    Connections {
                        target: card.model
                        function onChanged() { if (card.model.title === "" && nameField.text !== "") nameField.text = "" }
                    }
                }
                ChipSegment {
                    Layout.fillWidth: true
                    chipName: "voiceStudioGender"
                    options: [{ value: "male", title: "Мужской" }, { value: "female", title: "Женский" }]
                    selection: card.model.gender
                    onSelected: value => card.model.gender = value
                }
                ChipSegment {
                    Layout.fillWidth: true
                    chipName: "voiceStudioAge"
                    options: card.model.ages
                    selection: card.model.age
                    onSelected: value => card.model.age = value
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: Math.max(1, Math.floor((form.availableWidth + 6) / (84 + 6)))
                    columnSpacing: 6
                    rowSpacing: 6
                    Repeater {
                        model: card.model.traits
                        SoftButton {
                            id: chip
                            required property var modelData
                            objectName: "voiceStudioTrait." + modelData.title
                            Layout.fillWidth: true
                            implicitHeight: 24
                            padding: 0
                            onClicked: card.model.toggleTrait(modelData.title)
                            background: Rectangle {
                                radius: 12
                                color: chip.modelData.chosen ? "white" : Qt.rgba(1, 1, 1, 0.08)
                            }
                            contentItem: Text {
                                text: L10n.tr(chip.modelData.title)
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: chip.modelData.chosen ? "black" : Qt.rgba(1, 1, 1, 0.8)
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption
                                font.weight: chip.modelData.chosen ? Font.DemiBold : Font.Normal
                            }
                        }
                    }
                }
                TextArea {
                    id: detailsField
                    objectName: "voiceStudioDetails"
                    Layout.fillWidth: true
                    Layout.maximumHeight: 70
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: L10n.tr("Подробнее (по желанию)")
                    onTextChanged: card.model.details = text
                    Connections {
                        target: card.model
                        function onChanged() { if (card.model.details === "" && detailsField.text !== "") detailsField.text = "" }
                    }
                }
                RowLayout {
                    visible: card.model.busy
                    Layout.fillWidth: true
                    spacing: 6
                    BusyIndicator { running: visible; implicitWidth: 16; implicitHeight: 16 }
                    Text {
                        Layout.fillWidth: true
                        text: L10n.tr("Создаю голос… около минуты. Озвучка в это время ждёт.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                    }
                }
                PillButton {
                    objectName: "voiceStudioDesign"
                    visible: !card.model.busy
                    primary: true
                    title: "Создать голос"
                    symbol: "sparkles"
                    enabled: card.model.createEnabled
                    opacity: enabled ? 1 : 0.45
                    onClicked: card.model.create()
                }
                Text {
                    objectName: "voiceStudioError"
                    visible: card.model.error !== ""
                    Layout.fillWidth: true
                    text: L10n.tr(card.model.error)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 154 / 255, 154 / 255, 1)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
        Shortcut {
            enabled: form.visible
            sequence: "Escape"
            onActivated: card.model.closeForm()
        }
    }

    OwnVoiceSheet { sheet: card.model.ownVoice }

    // --- The delete confirmation -------------------------------------------------------------
    Popup {
        id: confirm
        objectName: "voiceStudioConfirmDelete"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 320
        modal: true
        padding: 18
        visible: card.model.deletingName !== ""
        onClosed: card.model.cancelDelete()
        background: Rectangle { radius: 12; color: Qt.rgba(28 / 255, 24 / 255, 48 / 255, 1) }
        ColumnLayout {
            width: confirm.availableWidth
            spacing: 10
            Text {
                text: L10n.tr("Удалить голос?")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: L10n.tr("Герои с этим голосом снова получат голос автоматически.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                SoftButton {
                    objectName: "voiceStudioDeleteCancel"
                    text: L10n.tr("Отмена")
                    fontSize: Theme.caption
                    onClicked: card.model.cancelDelete()
                }
                SoftButton {
                    objectName: "voiceStudioDeleteConfirm"
                    text: L10n.tr("Удалить")
                    textColor: Theme.fault
                    fontSize: Theme.caption
                    onClicked: card.model.confirmDelete()
                }
            }
        }
    }
}
