import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// One character of the current game: avatar, name and how sure its gender is, the gender
// chips, its voices (per language with the local engine), a sample, its tuning and removal.
// `card` is the model's map; the name is data and shows as written, as plain text.
Item {
    id: root
    required property var card
    required property QtObject model
    property bool showOther: false

    implicitHeight: column.implicitHeight + 24
    Layout.fillWidth: true

    // After the list is drawn: a voice stored now redraws the list.
    Component.onCompleted: Qt.callLater(() => root.model.assignVoices(root.card.id))

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(root.card.tint.r, root.card.tint.g, root.card.tint.b, 0.07)
    }
    GlassSurface { anchors.fill: parent; radius: 18; z: -1 }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }
    Menu {
        id: contextMenu
        PlainMenuItem {
            objectName: "removeCharacter"
            text: L10n.tr("Удалить персонажа")
            onTriggered: removeQuestion.open()
        }
    }
    Dialog {
        id: removeQuestion
        objectName: "removeCharacterDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        contentItem: Label {
            textFormat: Text.PlainText
            text: L10n.tr("Удалить персонажа") + " «" + root.card.name + "»?"
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmRemoveCharacter"
                text: L10n.tr("Удалить")
                palette.buttonText: "#ff8a8a"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { removeQuestion.close(); root.model.remove(root.card.id) }
            }
            Button { text: L10n.tr("Отмена"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item {
                implicitWidth: 40
                implicitHeight: 40
                GradientTile {
                    anchors.fill: parent
                    style: root.card.style
                    cornerRadius: 12
                    glowShadow: false
                }
                Text {
                    anchors.centerIn: parent
                    text: root.card.initial
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 17
                    font.weight: Font.Black
                    style: Text.Raised
                    styleColor: Qt.rgba(0, 0, 0, 0.33)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "transparent"
                    border.width: 1.5
                    border.color: Qt.rgba(root.card.tint.r, root.card.tint.g, root.card.tint.b, 0.8)
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "characterName"
                    Layout.fillWidth: true
                    text: root.card.name
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption + 1
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "characterSubtitle"
                    Layout.fillWidth: true
                    text: root.card.subtitle
                    textFormat: Text.PlainText
                    color: root.card.amber ? Qt.rgba(1, 0.7686, 0.4157, 1) : Qt.rgba(1, 1, 1, 0.55)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption - 1
                    elide: Text.ElideRight
                }
            }
            HeroGenderSwitch {
                selection: root.card.gender
                onPicked: gender => root.model.setGender(root.card.id, gender)
            }
        }

        Repeater {
            model: root.card.rows
            delegate: RowLayout {
                required property var modelData
                visible: modelData.current || root.showOther
                Layout.fillWidth: true
                spacing: 6
                Rectangle {
                    implicitWidth: 22
                    implicitHeight: 18
                    radius: 9
                    color: Qt.rgba(1, 1, 1, modelData.current ? 0.22 : 0.08)
                    Text {
                        anchors.centerIn: parent
                        text: modelData.code
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, modelData.current ? 1 : 0.5)
                        font.pixelSize: 9
                        font.weight: Font.Black
                    }
                }
                HeroVoiceMenu {
                    menu: modelData.menu
                    characterID: root.card.id
                    model: root.model
                    Layout.fillWidth: true
                }
                SoftButton {
                    objectName: "listen-" + modelData.language
                    symbol: "play.fill"
                    fontSize: 8
                    implicitWidth: 22
                    implicitHeight: 22
                    padding: 0
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.tooltip
                    ToolTip.delay: 500
                    background: Rectangle { radius: 11; color: Qt.rgba(1, 1, 1, 0.16) }
                    onClicked: root.model.listenIn(root.card.id, modelData.language)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            HeroVoiceMenu {
                visible: root.card.bottom !== null && root.card.bottom !== undefined
                menu: visible ? root.card.bottom : ({ label: "", enabled: false, slot: "", language: "", items: [] })
                characterID: root.card.id
                model: root.model
                tooltip: root.card.bottomTooltip !== undefined ? root.card.bottomTooltip : ""
            }
            Item { Layout.fillWidth: true }
            SoftButton {
                visible: root.card.rows.length > 0
                objectName: "otherLanguage"
                symbol: "ellipsis"
                text: root.card.otherCode
                fontSize: 9
                textColor: Qt.rgba(1, 1, 1, root.showOther ? 0.95 : 0.6)
                leftPadding: 8
                rightPadding: 8
                implicitHeight: 24
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.tr(root.showOther ? "Спрятать второй голос героя" : "Голос героя для другого языка озвучки")
                background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, root.showOther ? 0.16 : 0.07) }
                onClicked: root.showOther = !root.showOther
            }
            SoftButton {
                id: tuningButton
                objectName: "tuningButton"
                symbol: "slider.horizontal.3"
                text: root.card.hasSummary ? root.card.summary : ""
                fontSize: Theme.caption - 1
                textColor: Qt.rgba(1, 1, 1, root.card.tuned ? 0.95 : 0.6)
                leftPadding: 8
                rightPadding: 8
                implicitHeight: 24
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.tr("Возраст, характер, громкость и скорость героя")
                background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, root.card.tuned ? 0.16 : 0.07) }
                onClicked: tuning.opened ? tuning.close() : tuning.open()
                HeroTuning {
                    id: tuning
                    model: root.model
                    characterID: root.card.id
                    y: -height - 6
                    x: Math.min(0, tuningButton.width - width)
                }
            }
            SoftButton {
                visible: root.card.rows.length === 0
                objectName: "listenCharacter"
                symbol: "play.fill"
                fontSize: 10
                textColor: "black"
                implicitWidth: 26
                implicitHeight: 26
                padding: 0
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.tr("Послушать голос персонажа")
                background: Rectangle { radius: 13; color: "white" }
                onClicked: root.model.listen(root.card.id)
            }
        }
    }
}
