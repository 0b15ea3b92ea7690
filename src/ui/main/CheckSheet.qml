import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// The self-check sheet: the reader's results while they come in, their summary, and three
// actions. It shows whatever results the reader has; the checks are the reader's.
Popup {
    id: sheet
    required property QtObject reader
    readonly property var results: reader.checkResults !== undefined ? reader.checkResults : []
    readonly property bool checking: reader.checking
    readonly property bool canRun: typeof reader.runChecks === "function"
    readonly property var summary: CheckSheetModel.summary(results, checking)

    anchors.centerIn: parent
    width: 520
    height: 520
    modal: true
    padding: 22
    onOpened: if (canRun) reader.runChecks()
    background: Rectangle { radius: 14; color: "#1d1b26"; border.color: Qt.rgba(1, 1, 1, 0.14) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            PanelTitle { title: "Проверка"; icon: "checkmark.shield" }
            Item { Layout.fillWidth: true }
            BusyIndicator { visible: sheet.checking; running: visible; implicitWidth: 18; implicitHeight: 18 }
        }
        Text {
            textFormat: Text.PlainText
            visible: CheckSheetModel.startingShown(sheet.results, sheet.checking)
            text: L10n.tr("Проверяю…")
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body
        }
        Text {
            textFormat: Text.PlainText
            visible: !sheet.canRun
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: L10n.tr("Проверка пока недоступна.")
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: list.implicitHeight
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: list
                width: parent.width
                spacing: 10
                Repeater {
                    model: sheet.results
                    delegate: Row {
                        required property var modelData
                        required property int index
                        objectName: "checkRow" + index
                        readonly property var mark: CheckSheetModel.mark(modelData.state)
                        width: list.width
                        spacing: 10
                        SymbolIcon { name: mark.symbol; color: mark.color; width: 16; height: 16 }
                        Column {
                            width: parent.width - 26
                            spacing: 2
                            Text { objectName: "checkRowTitle" + index; textFormat: Text.PlainText; text: modelData.title; color: Theme.text; font.family: Theme.fontFamily; font.pixelSize: Theme.callout; font.weight: Font.DemiBold }
                            Text { textFormat: Text.PlainText; width: parent.width; text: modelData.detail; wrapMode: Text.Wrap; color: Theme.secondaryText; font.family: Theme.fontFamily; font.pixelSize: Theme.caption }
                        }
                    }
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: sheet.summary.shown
            text: sheet.summary.shown ? sheet.summary.text : ""
            color: sheet.summary.shown ? sheet.summary.color : "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
            font.weight: Font.Medium
        }
        RowLayout {
            Layout.fillWidth: true
            SoftButton {
                visible: typeof sheet.reader.speakTest === "function"
                symbol: "play.fill"
                text: L10n.tr("Послушать голос")
                onClicked: sheet.reader.speakTest("female")
            }
            SoftButton {
                visible: sheet.canRun
                text: L10n.tr("Проверить ещё раз")
                enabled: !sheet.checking
                onClicked: sheet.reader.runChecks()
            }
            Item { Layout.fillWidth: true }
            SoftButton {
                objectName: "checkDone"
                text: L10n.tr("Готово")
                onClicked: sheet.close()
            }
        }
    }
    Shortcut { sequences: ["Return", "Enter"]; enabled: sheet.visible; onActivated: sheet.close() }
}
