import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Journal

// The journal window: the sessions on the left, the selected session's lines on the right
// with a search, the text export and a replay button per line.
Window {
    id: window
    required property QtObject journal
    property QtObject reader: null

    title: L10n.tr("Журнал прохождения")
    width: 820
    height: 540
    minimumWidth: 820
    maximumWidth: 820
    minimumHeight: 540
    maximumHeight: 540
    modality: Qt.WindowModal
    color: "#1c1c26"

    JournalWindowModel { id: jm; journal: window.journal; reader: window.reader }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !exportDialog.visible
        onActivated: window.close()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.preferredWidth: 230
            Layout.maximumWidth: 230
            Layout.fillHeight: true
            spacing: 8
            Text {
                textFormat: Text.PlainText
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 14
                text: L10n.tr("Сессии")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout + 1
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                Layout.margins: 14
                visible: jm.sessions.length === 0
                text: L10n.tr("Пока пусто")
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            ListView {
                id: sessionList
                objectName: "journalSessions"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: jm.sessions
                delegate: Rectangle {
                    id: sessionRow
                    required property var modelData
                    required property int index
                    objectName: "journalSession" + index
                    width: sessionList.width
                    height: rowColumn.implicitHeight + 12
                    color: index === jm.selectedRow ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
                    radius: 6
                    Column {
                        id: rowColumn
                        x: 14
                        y: 6
                        width: parent.width - 28
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            text: sessionRow.modelData.when
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.callout
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "journalSessionDetail" + sessionRow.index
                            textFormat: Text.PlainText
                            width: parent.width
                            text: sessionRow.modelData.detail
                            color: Theme.secondaryText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                            elide: Text.ElideRight
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onTapped: (point, button) => {
                            jm.selection = sessionRow.modelData.id
                            if (button === Qt.RightButton && !sessionRow.modelData.open) rowMenu.popup()
                        }
                    }
                    Menu {
                        id: rowMenu
                        MenuItem {
                            text: L10n.tr("Удалить")
                            onTriggered: jm.remove(sessionRow.modelData.id)
                        }
                    }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            width: 1
            color: Qt.rgba(1, 1, 1, 0.12)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 14
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    id: search
                    objectName: "journalSearch"
                    Layout.fillWidth: true
                    placeholderText: L10n.tr("Поиск по репликам и именам")
                    focus: true
                    onTextChanged: jm.query = text
                }
                Button {
                    objectName: "journalExport"
                    text: L10n.tr("Экспорт…")
                    enabled: jm.hasSelected
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        exportDialog.selectedFile = jm.proposedFile
                        exportDialog.open()
                    }
                }
                Button {
                    text: L10n.tr("Готово")
                    focusPolicy: Qt.NoFocus
                    onClicked: window.close()
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "journalError"
                Layout.fillWidth: true
                visible: jm.error !== ""
                text: jm.error
                color: Theme.fault
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !jm.hasSelected
                text: L10n.tr("Выбери сессию слева")
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.body
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            ListView {
                id: lineList
                objectName: "journalLines"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: jm.hasSelected
                clip: true
                spacing: 4
                model: jm.lines
                delegate: Item {
                    id: lineRow
                    required property var modelData
                    width: lineList.width
                    height: texts.implicitHeight + 4
                    RowLayout {
                        anchors.fill: parent
                        anchors.topMargin: 2
                        anchors.bottomMargin: 2
                        spacing: 10
                        Text {
                            textFormat: Text.PlainText
                            Layout.preferredWidth: 64
                            Layout.alignment: Qt.AlignTop
                            text: lineRow.modelData.time
                            color: Theme.secondaryText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                        }
                        Column {
                            id: texts
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: lineRow.modelData.name
                                color: lineRow.modelData.nameColor
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption
                                font.weight: Font.Bold
                            }
                            TextEdit {
                                textFormat: TextEdit.PlainText
                                width: parent.width
                                text: lineRow.modelData.spoken
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                color: Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.body
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                visible: lineRow.modelData.source !== ""
                                text: lineRow.modelData.source
                                color: Theme.secondaryText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption
                                wrapMode: Text.Wrap
                            }
                        }
                        SoftButton {
                            objectName: "journalReplay"
                            Layout.fillHeight: true
                            Layout.preferredWidth: 40
                            symbol: "play.fill"
                            focusPolicy: Qt.NoFocus
                            onClicked: jm.replay(lineRow.modelData.row)
                            ToolTip.visible: hovered
                            ToolTip.text: L10n.tr("Озвучить ещё раз")
                        }
                    }
                }
            }
        }
    }

    FileChooser {
        id: exportDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [L10n.tr("Текстовые файлы") + " (*.txt)"]
        onAccepted: jm.exportTo(selectedFile)
    }
}
