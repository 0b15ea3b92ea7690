import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The language of the game's subtitles, what the dub does with it, and whether this
// computer's translator has each pair it needs. Layout only: the rules are in GameSubtitlesModel.
ColumnLayout {
    id: picker
    required property QtObject model

    spacing: 5
    Layout.fillWidth: true

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: L10n.tr("Субтитры")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        ChipSegment {
            Layout.fillWidth: true
            Layout.maximumWidth: 300
            chipName: "gameSubtitles"
            options: picker.model.options
            selection: picker.model.subtitles
            onSelected: value => picker.model.subtitles = value
        }
    }
    Text {
        objectName: "gameSubtitlesNote"
        Layout.fillWidth: true
        text: picker.model.note
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.5)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }
    Repeater {
        model: picker.model.rows
        delegate: RowLayout {
            required property var modelData
            objectName: "gameSubtitlesRow-" + modelData.code
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon {
                name: modelData.state === "ready" ? "checkmark.circle.fill"
                    : modelData.state === "needsInstall" ? "arrow.down.circle" : "xmark.octagon"
                color: modelData.state === "ready" ? Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1)
                     : modelData.state === "needsInstall" ? Qt.rgba(1, 196 / 255, 106 / 255, 1)
                     : Qt.rgba(1, 138 / 255, 138 / 255, 1)
                width: 11
                height: 11
            }
            Text {
                Layout.fillWidth: true
                text: modelData.text
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                wrapMode: Text.Wrap
            }
            SoftButton {
                visible: modelData.state === "needsInstall"
                objectName: "gameSubtitlesInstall-" + modelData.code
                text: L10n.tr("Как установить")
                fontSize: Theme.caption - 1
                onClicked: picker.model.install(modelData.code)
            }
        }
    }
    Text {
        objectName: "gameSubtitlesInstallText"
        visible: text !== ""
        Layout.fillWidth: true
        text: picker.model.installText
        textFormat: Text.PlainText
        color: Qt.rgba(1, 197 / 255, 107 / 255, 1)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }
}
