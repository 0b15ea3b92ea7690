import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Journal

// The figures of the latest session (the one being read, else the last one) and the way into
// the journal window.
Card {
    id: panel
    objectName: "sessionPanel"
    required property QtObject journal
    property QtObject reader: null

    spacing: 12

    SessionPanelModel { id: pm; journal: panel.journal }
    JournalOpener { id: opener; journal: panel.journal; reader: panel.reader }

    RowLayout {
        Layout.fillWidth: true
        PanelTitle { title: pm.heading; icon: "chart.bar.xaxis" }
        Item { Layout.fillWidth: true }
        Rectangle {
            objectName: "liveMark"
            visible: pm.current
            width: 7
            height: 7
            radius: 3.5
            color: Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1)
        }
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        visible: !pm.hasSession
        text: L10n.tr("Статистика появится после первой озвученной реплики.")
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
        wrapMode: Text.Wrap
    }
    GridLayout {
        Layout.fillWidth: true
        visible: pm.hasSession
        columns: 2
        rowSpacing: 10
        columnSpacing: 10
        Repeater {
            model: pm.tiles
            delegate: StatTile {
                required property var modelData
                required property int index
                objectName: "statTile" + index
                Layout.fillWidth: true
                Layout.minimumWidth: 10
                Layout.preferredWidth: 10
                value: modelData.value
                title: modelData.title
            }
        }
    }
    Row {
        visible: pm.topSpeaker !== ""
        spacing: 6
        SymbolIcon {
            name: "crown.fill"
            width: Theme.caption + 1
            height: width
            color: Qt.rgba(1, 196 / 255, 106 / 255, 1)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: pm.topSpeaker
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    GlassSurface {
        Layout.fillWidth: true
        implicitHeight: 34
        radius: 17
        SoftButton {
            objectName: "openJournal"
            anchors.fill: parent
            symbol: "book.closed.fill"
            text: L10n.tr("Журнал прохождения")
            fontSize: Theme.caption
            focusPolicy: Qt.NoFocus
            onClicked: opener.open()
        }
    }
}
