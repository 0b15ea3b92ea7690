import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// The tuning popover of one character: a misread spelling merged into another character, the
// age and temperament (which pick the voices again), the manner in free words, the volume and
// speed, a reset and a sample. Every change goes to the library at once (a slider's when its
// drag ends); the sliders and the manner field are edit buffers loaded on each opening.
Popup {
    id: root
    required property QtObject model
    required property string characterID
    property var info: ({})
    property real volume: 1
    property real speed: 1
    property string manner: ""
    readonly property color accent: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)

    width: 420
    padding: 16
    clip: true
    onAboutToShow: {
        info = model.tuning(characterID)
        volume = info.volume !== undefined ? info.volume : 1
        speed = info.speed !== undefined ? info.speed : 1
        manner = info.manner !== undefined ? info.manner : ""
        mannerField.text = manner
    }
    Connections {
        target: root.model
        function onCardsChanged() { if (root.opened) root.info = root.model.tuning(root.characterID) }
    }
    background: GlassSurface { radius: 14 }

    component Header: Text {
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
    }
    component Note: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }
    component Choice: ComboBox {
        id: choice
        property var options: []
        property string selection: ""
        signal chosen(string value)
        Layout.maximumWidth: 200
        Layout.preferredWidth: 200
        model: options
        textRole: "title"
        valueRole: "value"
        currentIndex: {
            for (let i = 0; i < options.length; ++i) if (options[i].value === selection) return i
            return -1
        }
        onActivated: index => chosen(options[index].value)
        contentItem: Text {
            leftPadding: 8
            text: choice.displayText
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            verticalAlignment: Text.AlignVCenter
        }
        delegate: ItemDelegate {
            required property var modelData
            width: choice.width
            contentItem: Text {
                text: modelData.title
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "tuningTitle"
            text: root.info.title !== undefined ? root.info.title : ""
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
            font.weight: Font.DemiBold
        }
        Note { visible: text !== ""; text: root.info.aliases !== undefined ? root.info.aliases : "" }
        SoftButton {
            id: mergeButton
            visible: root.info.merge !== undefined && root.info.merge.length > 0
            text: L10n.tr("Это тот же персонаж, что…")
            fontSize: Theme.caption
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.tr("Имя распознано с ошибкой («Мариа» вместо «Мария»): карточка объединится с героем, а это написание запомнится")
            onClicked: mergeMenu.popup(mergeButton, 0, mergeButton.height)
            Menu {
                id: mergeMenu
                Instantiator {
                    model: root.info.merge !== undefined ? root.info.merge : []
                    delegate: PlainMenuItem {
                        required property var modelData
                        text: modelData.name
                        onTriggered: root.model.merge(root.characterID, modelData.id)
                    }
                    onObjectAdded: (index, object) => mergeMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => mergeMenu.removeItem(object)
                }
            }
        }
        ColumnLayout {
            spacing: 6
            Header { text: L10n.tr("Возраст") }
            Choice {
                objectName: "tuningAge"
                options: root.info.ages !== undefined ? root.info.ages : []
                selection: root.info.age !== undefined ? root.info.age : "auto"
                onChosen: value => root.model.setAge(root.characterID, root.info.title, value)
            }
        }
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Header { text: L10n.tr("Характер") }
            Choice {
                objectName: "tuningTemperament"
                options: root.info.temperaments !== undefined ? root.info.temperaments : []
                selection: root.info.temperament !== undefined ? root.info.temperament : "neutral"
                onChosen: value => root.model.setTemperament(root.characterID, root.info.title, value)
            }
            Note { text: L10n.tr("Голос подбирается заново под возраст и характер. Характер меняет и подачу: темп, напор, интонацию.") }
        }
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Header { text: L10n.tr("Манера голоса") }
                Item { Layout.fillWidth: true }
                SoftButton {
                    visible: root.info.preset !== undefined && root.info.preset !== "" && root.manner === ""
                    text: L10n.tr("Подсказать")
                    fontSize: Theme.caption
                    onClicked: mannerField.text = root.info.preset
                }
            }
            TextArea {
                id: mannerField
                objectName: "tuningManner"
                Layout.fillWidth: true
                Layout.minimumHeight: 2 * (Theme.caption + 8)
                Layout.maximumHeight: 4 * (Theme.caption + 8)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                placeholderText: L10n.tr("например: низкий, хрипловатый, спокойный, говорит негромко")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                color: Theme.text
                onTextChanged: {
                    if (text === root.manner) return
                    root.manner = text
                    root.model.setManner(root.characterID, text)
                }
                Keys.onReturnPressed: root.model.setManner(root.characterID, text)
            }
            Note {
                visible: root.manner === "" && root.info.preset !== undefined && root.info.preset !== ""
                text: visible ? root.model.presetHint(root.info.preset) : ""
            }
            Note { text: L10n.tr("Своими словами: тембр, возраст, темп, настроение. Понимают Gemini и OpenAI. Голоса Gemini в начале списка хорошо подходят главным героям.") }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.1) }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Header { text: L10n.tr("Громкость") }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "tuningVolume"
                    text: L10n.tr(root.model.volumeText(root.volume))
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
            }
            Slider {
                Layout.fillWidth: true
                from: 0.5; to: 1.0; stepSize: 0.05
                value: root.volume
                palette.highlight: root.accent
                onMoved: root.volume = value
                onPressedChanged: if (!pressed) root.model.setVolume(root.characterID, root.volume)
            }
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Header { text: L10n.tr("Скорость") }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "tuningSpeed"
                    text: L10n.tr(root.model.speedText(root.speed))
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
            }
            Slider {
                Layout.fillWidth: true
                from: 0.8; to: 1.25; stepSize: 0.05
                value: root.speed
                palette.highlight: root.accent
                onMoved: root.speed = value
                onPressedChanged: if (!pressed) root.model.setSpeed(root.characterID, root.speed)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            SoftButton {
                objectName: "tuningReset"
                text: L10n.tr("Сбросить")
                fontSize: Theme.caption
                onClicked: {
                    root.model.reset(root.characterID, root.info.title)
                    root.volume = 1
                    root.speed = 1
                    root.manner = ""
                    mannerField.text = ""
                }
            }
            Item { Layout.fillWidth: true }
            SoftButton {
                objectName: "tuningListen"
                symbol: "play.fill"
                text: L10n.tr("Послушать")
                fontSize: Theme.caption
                onClicked: root.model.listenTuned(root.characterID, root.info.title)
            }
        }
    }
    // Return plays the sample when no field takes the key.
    Shortcut {
        enabled: root.opened && !mannerField.activeFocus
        sequences: ["Return", "Enter"]
        onActivated: root.model.listenTuned(root.characterID, root.info.title)
    }
}
