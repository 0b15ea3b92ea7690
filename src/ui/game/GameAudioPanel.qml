import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The game's own sound while a line plays: lowered or not, by how much, only its speech or
// all of it, how smoothly, and the removal of the centre voice. Layout only: the rules are
// in GameAudioPanelModel.
Card {
    id: panel
    required property QtObject model
    property string title: "Оригинальный звук"
    readonly property color violet: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        PanelTitle { title: panel.title; icon: "speaker.wave.2.fill"; hint: panel.model.titleHint }
        Item { Layout.fillWidth: true }
        Switch {
            objectName: "duckOriginal"
            checked: panel.model.duckOriginal
            focusPolicy: Qt.NoFocus
            onToggled: panel.model.duckOriginal = checked
        }
    }

    ColumnLayout {
        visible: panel.model.duckOriginal
        Layout.fillWidth: true
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SymbolIcon { name: "speaker.slash.fill"; width: 12; height: 12; color: Qt.rgba(1, 1, 1, 0.6) }
            Slider {
                objectName: "duckLevel"
                Layout.fillWidth: true
                from: 0
                to: 0.6
                value: panel.model.duckLevel
                focusPolicy: Qt.NoFocus
                onMoved: panel.model.duckLevel = value
            }
            SymbolIcon { name: "speaker.wave.1.fill"; width: 12; height: 12; color: Qt.rgba(1, 1, 1, 0.6) }
            Text {
                objectName: "duckLevelText"
                Layout.preferredWidth: 36
                horizontalAlignment: Text.AlignRight
                text: L10n.tr(panel.model.levelText)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: L10n.tr("Приглушать")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            ChipSegment {
                Layout.fillWidth: true
                chipName: "duckKind"
                options: [{ value: true, title: "Только речь" }, { value: false, title: "Весь звук" }]
                selection: panel.model.duckSpeechOnly
                onSelected: value => panel.model.duckSpeechOnly = value
            }
            Hint { text: panel.model.kindHint }
        }

        RowLayout {
            visible: panel.model.duckSpeechOnly
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: L10n.tr("Убирать голос оригинала всё время")
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                Text {
                    Layout.fillWidth: true
                    text: L10n.tr("Голос из центра стерео убирается постоянно, музыка и звуки по краям остаются — как в дубляже. В моно-звуке музыка в середине частот станет тише.")
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption - 1
                    wrapMode: Text.Wrap
                }
            }
            Switch {
                objectName: "removeVoice"
                checked: panel.model.removeVoice
                focusPolicy: Qt.NoFocus
                onToggled: panel.model.removeVoice = checked
            }
        }

        MoreSection {
            title: "Дополнительно"
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: L10n.tr("Плавность")
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                ChipSegment {
                    Layout.fillWidth: true
                    chipName: "duckSmoothness"
                    options: [{ value: 0, title: "Быстро" }, { value: 1, title: "Обычно" }, { value: 2, title: "Мягко" }]
                    selection: panel.model.duckSmoothness
                    onSelected: value => panel.model.duckSmoothness = value
                }
            }
            Text {
                Layout.fillWidth: true
                text: panel.model.smoothnessText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                wrapMode: Text.Wrap
            }
        }

        Text {
            objectName: "duckStatus"
            Layout.fillWidth: true
            text: panel.model.statusText
            textFormat: Text.PlainText
            color: panel.model.statusActive ? Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1) : Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
    }
}
