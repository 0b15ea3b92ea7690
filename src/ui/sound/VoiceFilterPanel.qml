import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main
import Tolveramin.Sound

// The sound of the dub: three ready styles over the eight effects, the effects one by one
// under «Детально», and samples of the normal, phone and radio line. Layout and bindings only:
// the rules are in VoiceFilterPanelModel.
Card {
    id: panel
    required property VoiceFilterPanelModel model

    spacing: 10

    PanelTitle { title: "Звучание"; icon: "slider.vertical.3" }

    ChipSegment {
        objectName: "soundStyle"
        chipName: "soundStyle"
        Layout.fillWidth: true
        options: panel.model.styles
        selection: panel.model.style
        onSelected: value => panel.model.style = value
    }
    Text {
        objectName: "soundStyleDescription"
        Layout.fillWidth: true
        text: L10n.tr(panel.model.description)
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }

    MoreSection {
        objectName: "soundDetails"
        title: "Детально"
        Repeater {
            model: panel.model.effects
            delegate: RowLayout {
                id: effectRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    spacing: 6
                    Text {
                        text: L10n.tr(effectRow.modelData.title)
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                        // The title switches its effect too, as a switch's label does.
                        TapHandler {
                            onTapped: panel.model.setEffect(effectRow.modelData.key, !effectRow.modelData.on)
                        }
                    }
                    Hint { text: effectRow.modelData.hint }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Switch {
                    objectName: "effect-" + effectRow.modelData.key
                    checked: effectRow.modelData.on
                    focusPolicy: Qt.NoFocus
                    scale: 0.75
                    palette.highlight: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)
                    onToggled: panel.model.setEffect(effectRow.modelData.key, checked)
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: L10n.tr("Послушать:")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: [{ line: "normal", title: "Обычный" }, { line: "phone", title: "Телефон" },
                        { line: "radio", title: "Рация" }]
                delegate: SoftButton {
                    id: sample
                    required property var modelData
                    objectName: "sample-" + modelData.line
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 24
                    focusPolicy: Qt.NoFocus
                    contentItem: Row {
                        spacing: 4
                        anchors.centerIn: parent
                        SymbolIcon {
                            name: "play.fill"
                            width: 9
                            height: 9
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: L10n.tr(sample.modelData.title)
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption - 1
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle { radius: height / 2; color: Qt.rgba(1, 1, 1, 0.10) }
                    onClicked: panel.model.playSample(modelData.line)
                }
            }
        }
    }
}
