import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main
import Tolveramin.Sound

// How a speaker's gender is found: detection from the game's voice, what the pitch monitor
// hears now, and the gender used when nothing tells it. Layout and bindings only: the rules
// are in DetectionPanelModel.
Card {
    id: panel
    required property DetectionPanelModel model
    property QtObject reader: null

    spacing: 12

    Binding { target: panel.model; property: "running"; value: panel.reader !== null && panel.reader.isRunning }
    Binding { target: panel.model; property: "pitch"; value: panel.reader ? panel.reader.detectedPitch : undefined }

    PanelTitle {
        title: "Определение пола"
        icon: "waveform.badge.magnifyingglass"
        hint: "Порядок: имя из субтитров → окончания («я пришла» / «я пришёл») → высота голоса → пол по умолчанию."
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Определять пол по голосу в игре")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            wrapMode: Text.Wrap
        }
        Switch {
            objectName: "useAudioDetection"
            checked: panel.model.useAudioDetection
            focusPolicy: Qt.NoFocus
            scale: 0.75
            onToggled: panel.model.useAudioDetection = checked
        }
    }
    MoreSection {
        title: "Дополнительно"
        RowLayout {
            visible: panel.model.hearingShown
            spacing: 6
            SymbolIcon { name: "ear"; width: 10; height: 10; color: Qt.rgba(1, 1, 1, 0.65) }
            Text {
                objectName: "hearing"
                text: panel.model.hearingText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.65)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: L10n.tr("Если пол неизвестен")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            Item { Layout.fillWidth: true }
            GenderSwitch {
                objectName: "defaultGender"
                options: ["female", "male"]
                selection: panel.model.defaultGender
                onPicked: gender => panel.model.defaultGender = gender
            }
        }
    }
}
