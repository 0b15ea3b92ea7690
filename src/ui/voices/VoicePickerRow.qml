import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The default voice of one gender of the chosen service, with its sample line.
RowLayout {
    id: row
    required property VoicesPanelModel panel
    required property string gender  // "female" or "male"
    readonly property bool female: gender === "female"

    spacing: 10
    Layout.fillWidth: true

    GradientTile {
        Layout.preferredWidth: 34
        Layout.preferredHeight: 34
        cornerRadius: 10
        glowShadow: false
        style: row.female ? "sunrise" : "azure"
        Text {
            anchors.centerIn: parent
            text: L10n.tr(row.female ? "♀" : "♂")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
            font.bold: true
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            text: L10n.tr(row.female ? "Женские персонажи" : "Мужские персонажи")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        VoiceMenu {
            objectName: row.female ? "femaleVoice" : "maleVoice"
            Layout.fillWidth: true
            model: row.female ? row.panel.femaleItems : row.panel.maleItems
            currentIndex: row.female ? row.panel.femaleIndex : row.panel.maleIndex
            onActivated: index => row.panel.pickVoice(row.gender, valueAt(index))
        }
    }
    SoftButton {
        objectName: row.female ? "femaleSample" : "maleSample"
        Layout.preferredWidth: 30
        Layout.preferredHeight: 30
        padding: 0
        ToolTip.visible: hovered
        ToolTip.text: L10n.tr("Проверить голос")
        contentItem: Item {
            Rectangle { anchors.fill: parent; radius: width / 2; color: "white" }
            SymbolIcon { anchors.centerIn: parent; width: 11; height: 11; name: "play.fill"; color: "black" }
        }
        onClicked: row.panel.speakSample(row.gender)
    }
}
