import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The pronunciation dictionary: the user's words and how to say them, the current game's fixed
// lines, and the dictionary file to share both. Layout only: the rules are in
// PronunciationPanelModel. Entries and lines are data and shown as plain text.
Card {
    id: panel
    required property QtObject model
    property string title: "Словарь игры"

    spacing: 10

    // The listen and delete buttons of both lists.
    component RoundButton: SoftButton {
        id: round
        property string tip: ""
        implicitWidth: 22
        implicitHeight: 22
        padding: 0
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: L10n.tr(tip)
        contentItem: Item {
            SymbolIcon { anchors.centerIn: parent; name: round.symbol; width: 9; height: 9 }
        }
        background: Rectangle { radius: 11; color: Qt.rgba(1, 1, 1, 0.1) }
    }
    component Field: TextField {
        property string title: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 60
        implicitHeight: 26
        leftPadding: 8
        rightPadding: 8
        placeholderText: L10n.tr(title)
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
        background: Rectangle { radius: 8; color: Qt.rgba(1, 1, 1, 0.08) }
    }

    function add() {
        if (panel.model.add(fromField.text, toField.text)) {
            fromField.text = ""
            toField.text = ""
        }
    }

    RowLayout {
        Layout.fillWidth: true
        PanelTitle {
            title: panel.title
            icon: "character.book.closed"
            hint: "Как написано в субтитрах → как произносить. Ударение — «+» перед ударной гласной: Сан-Фра+нциско. Исправленные реплики — кнопкой ✎ в «Истории реплик»."
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "pronunciationCount"
            visible: panel.model.entries.length > 0
            text: L10n.tr(String(panel.model.entries.length))
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            font.weight: Font.DemiBold
        }
    }

    MoreSection {
        title: "Как пользоваться словарём"
        Repeater {
            model: [
                "Голос неправильно читает слово? Слева впишите его **так, как оно написано в субтитрах**: «Лос-Сантос», «NPC», «Ваня».",
                "Справа — **как его произносить**, русскими буквами, как слышится: «Лос-Са+нтос», «эн-пи-си», «Ва+ня».",
                "Ударение — знак **«+» перед ударной гласной**: «за+мок» или «замо+к».",
                "Нажмите **+** или Enter. Кнопка ▶ — прослушать, ✕ — удалить.",
                "Заменяется только слово целиком, большие и маленькие буквы не важны. Длинные записи срабатывают раньше коротких: «Лос-Сантос» раньше «Лос».",
                "Словарь **хранится в вашем аккаунте**: войдите на другом компьютере — слова будут там же."
            ]
            delegate: RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.alignment: Qt.AlignTop
                    text: "•"
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: Theme.caption
                }
                // Our own help text with its bold marks; nothing from data goes through here.
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    text: L10n.tr(modelData).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/\*\*(.+?)\*\*/g, "<b>$1</b>")
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        // Return in either field adds, as the button does.
        Field { id: fromField; objectName: "pronunciationFrom"; title: "В субтитрах"; onAccepted: panel.add() }
        SymbolIcon { name: "arrow.right"; width: 10; height: 10; color: Qt.rgba(1, 1, 1, 0.5) }
        Field { id: toField; objectName: "pronunciationTo"; title: "Произносить"; onAccepted: panel.add() }
        SoftButton {
            id: addButton
            objectName: "pronunciationAdd"
            readonly property bool ready: panel.model.canAdd(fromField.text, toField.text)
            enabled: ready
            implicitWidth: 26
            implicitHeight: 26
            padding: 0
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: L10n.tr("Добавить")
            onClicked: panel.add()
            contentItem: Item {
                SymbolIcon { anchors.centerIn: parent; name: "plus"; width: 11; height: 11 }
            }
            background: Rectangle { radius: 13; color: Qt.rgba(1, 1, 1, addButton.ready ? 0.18 : 0.06) }
        }
    }

    Repeater {
        model: panel.model.entries
        delegate: Rectangle {
            required property var modelData
            objectName: "pronunciationEntry"
            Layout.fillWidth: true
            implicitHeight: entryRow.implicitHeight + 8
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            RowLayout {
                id: entryRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 6
                Text {
                    text: modelData.from
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    elide: Text.ElideRight
                    Layout.maximumWidth: entryRow.width * 0.4
                }
                SymbolIcon { name: "arrow.right"; width: 8; height: 8; color: Qt.rgba(1, 1, 1, 0.4) }
                Text {
                    Layout.fillWidth: true
                    text: modelData.to
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                RoundButton {
                    objectName: "pronunciationListen"
                    symbol: "play.fill"
                    tip: "Прослушать"
                    onClicked: panel.model.listen(modelData.to)
                }
                RoundButton {
                    objectName: "pronunciationRemove"
                    symbol: "xmark"
                    tip: "Удалить"
                    onClicked: panel.model.removeEntry(modelData.id)
                }
            }
        }
    }

    MoreSection {
        title: panel.model.fixesTitle
        Text {
            visible: panel.model.fixes.length === 0
            Layout.fillWidth: true
            text: L10n.tr("Нажмите ✎ у реплики в «Истории реплик» и впишите, как её озвучивать, — дальше она всегда будет звучать так.")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            wrapMode: Text.Wrap
        }
        Repeater {
            model: panel.model.fixes
            delegate: Rectangle {
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: fixRow.implicitHeight + 8
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.05)
                RowLayout {
                    id: fixRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 6
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 22
                        implicitHeight: 16
                        radius: 8
                        color: Qt.rgba(1, 1, 1, 0.08)
                        Text {
                            anchors.centerIn: parent
                            text: modelData.language
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.pixelSize: 9
                            font.weight: Font.Black
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelData.source
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.55)
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption - 1
                            wrapMode: Text.Wrap
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                    }
                    RoundButton { symbol: "play.fill"; tip: "Прослушать"; onClicked: panel.model.listen(modelData.text) }
                    RoundButton { symbol: "xmark"; tip: "Удалить"; onClicked: panel.model.removeFix(modelData.id) }
                }
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        ToolTip.visible: fileHover.hovered
        ToolTip.delay: 600
        ToolTip.text: L10n.tr("Один файл: слова произношения и исправленные реплики этой игры — можно поделиться с другими игроками")
        HoverHandler { id: fileHover }
        SoftButton {
            objectName: "pronunciationExport"
            symbol: "square.and.arrow.up"
            text: L10n.tr("Выгрузить словарь…")
            fontSize: Theme.caption
            onClicked: {
                saveDialog.selectedFile = panel.model.suggestedFile()
                saveDialog.open()
            }
        }
        SoftButton {
            objectName: "pronunciationImport"
            symbol: "square.and.arrow.down"
            text: L10n.tr("Загрузить словарь…")
            fontSize: Theme.caption
            onClicked: openDialog.open()
        }
    }
    Text {
        objectName: "pronunciationMessage"
        visible: text !== ""
        Layout.fillWidth: true
        text: panel.model.message
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }

    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Словарь") + " (*.json)"]
        onAccepted: panel.model.exportTo(selectedFile)
    }
    FileDialog {
        id: openDialog
        fileMode: FileDialog.OpenFile
        nameFilters: [L10n.tr("Словарь") + " (*.json)"]
        onAccepted: panel.model.importFrom(openDialog.selectedFile)
    }
}
