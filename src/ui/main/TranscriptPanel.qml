import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Journal
import Tolveramin.Main

// The voiced lines, newest first: who spoke, what the subtitle said and what was spoken
// (with the program's changes marked), when, and replay and correction per line. The header
// shows the mean delay from a subtitle to its voice and clears the list.
GlassSurface {
    id: panel
    required property QtObject reader
    property QtObject journal: null
    readonly property var latency: TranscriptModel.latency(reader.latency)
    readonly property bool canReplay: typeof reader.replay === "function"
    readonly property bool canFix: typeof reader.applyFix === "function"
    readonly property bool canClear: typeof reader.clearHistory === "function"

    radius: 20

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            PanelTitle { title: "История реплик"; icon: "list.bullet.rectangle" }
            Item { Layout.fillWidth: true }
            Row {
                visible: panel.latency.shown
                spacing: 4
                SymbolIcon { name: "timer"; width: 10; height: 10; color: panel.latency.shown ? panel.latency.color : "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    objectName: "latency"
                    text: panel.latency.shown ? panel.latency.text : ""
                    color: panel.latency.shown ? panel.latency.color : "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                HoverHandler { id: latencyHover }
                ToolTip.visible: latencyHover.hovered
                ToolTip.text: L10n.tr("Сколько в среднем проходит от появления субтитра до начала голоса (последние 8 реплик). Меньше 1,5 с — отлично, больше 3 с — дубляж отстаёт.")
            }
            SessionSummaryBar {
                visible: panel.journal !== null
                journal: panel.journal
                reader: panel.reader
            }
            SoftButton {
                visible: panel.reader.history.length > 0 && panel.canClear
                text: L10n.tr("Очистить")
                textColor: Qt.rgba(1, 1, 1, 0.7)
                fontSize: Theme.caption
                focusPolicy: Qt.NoFocus
                onClicked: panel.reader.clearHistory()
            }
        }

        Flickable {
            objectName: "transcriptList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // With rows the list is no taller than they are, and the hint stands under it, so
            // a list longer than the panel scrolls under a hint that is never cut.
            Layout.preferredHeight: panel.reader.history.length === 0 ? -1 : rows.implicitHeight
            Layout.maximumHeight: panel.reader.history.length === 0 ? Number.POSITIVE_INFINITY : rows.implicitHeight
            contentWidth: width
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: rows
                width: parent.width
                spacing: 8
                Repeater {
                    objectName: "transcriptRows"
                    model: panel.reader.history
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "transcriptRow" + index
                        readonly property var shown: TranscriptModel.row(modelData, index === 0)
                        width: rows.width
                        height: content.implicitHeight + 16
                        radius: 12
                        color: Qt.rgba(1, 1, 1, hover.hovered ? 0.09 : 0.055)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.06)
                        HoverHandler { id: hover }
                        RowLayout {
                            id: content
                            x: 10
                            y: 8
                            width: parent.width - 20
                            spacing: 10
                            Rectangle {
                                Layout.alignment: Qt.AlignVCenter
                                Layout.maximumWidth: 110
                                implicitWidth: Math.min(110, badge.implicitWidth + 12)
                                implicitHeight: badge.implicitHeight + 6
                                radius: 5
                                color: Qt.rgba(row.shown.badgeColor.r, row.shown.badgeColor.g, row.shown.badgeColor.b, 0.18)
                                Text {
                                    id: badge
                                    textFormat: Text.PlainText
                                    x: 6
                                    y: 3
                                    width: parent.width - 12
                                    elide: Text.ElideRight
                                    text: row.shown.badge
                                    color: row.shown.badgeColor
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.caption - 1
                                    font.weight: Font.DemiBold
                                }
                            }
                            // One text when nothing changed, else the subtitle → the spoken text.
                            Text {
                                textFormat: Text.PlainText
                                visible: row.shown.kind === TranscriptModel.Same
                                Layout.fillWidth: true
                                text: row.modelData.translated
                                wrapMode: Text.Wrap
                                color: "white"
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Medium
                            }
                            RowLayout {
                                visible: row.shown.kind !== TranscriptModel.Same
                                Layout.fillWidth: true
                                spacing: 10
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    spacing: 2
                                    Text { objectName: "transcriptLeftLabel" + row.index; textFormat: Text.PlainText; text: row.shown.leftLabel; color: Qt.rgba(1, 1, 1, 0.4); font.family: Theme.fontFamily; font.pixelSize: Theme.caption - 1; font.weight: Font.DemiBold }
                                    DiffWords { Layout.fillWidth: true; words: row.shown.before; color: Qt.rgba(1, 1, 1, 0.6); pixelSize: Theme.caption }
                                }
                                SymbolIcon { Layout.alignment: Qt.AlignTop; Layout.topMargin: 14; name: "arrow.right"; width: 9; height: 9; opacity: 0.35 }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; text: row.shown.rightLabel; color: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 0.85); font.family: Theme.fontFamily; font.pixelSize: Theme.caption - 1; font.weight: Font.DemiBold }
                                    DiffWords { Layout.fillWidth: true; words: row.shown.after; spoken: true; color: "white"; pixelSize: 14; weight: Font.Medium }
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.leftMargin: 8
                                text: row.shown.time
                                color: Qt.rgba(1, 1, 1, 0.35)
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption - 1
                            }
                            SoftButton {
                                visible: panel.canReplay
                                symbol: row.shown.replayIcon
                                implicitWidth: 24
                                implicitHeight: 24
                                opacity: hover.hovered || row.index === 0 ? 0.9 : 0.45
                                focusPolicy: Qt.NoFocus
                                ToolTip.visible: hovered
                                ToolTip.text: L10n.tr("Озвучить ещё раз")
                                onClicked: panel.reader.replay(row.modelData.translated, row.modelData.gender, row.modelData.speaker)
                            }
                            SoftButton {
                                visible: panel.canFix
                                symbol: "pencil"
                                implicitWidth: 24
                                implicitHeight: 24
                                opacity: hover.hovered ? 0.9 : 0.35
                                focusPolicy: Qt.NoFocus
                                ToolTip.visible: hovered
                                ToolTip.text: L10n.tr("Исправить: дальше эта реплика всегда будет звучать так (словарь игры)")
                                onClicked: { fixDialog.line = row.modelData; fixDialog.open() }
                            }
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    visible: panel.reader.history.length === 0
                    width: rows.width
                    topPadding: 30
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.tr("Озвученные реплики появятся здесь — их можно переслушать")
                    color: Qt.rgba(1, 1, 1, 0.45)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "transcriptHint"
            visible: panel.reader.history.length > 0
            Layout.fillWidth: true
            Layout.topMargin: -2  // 8 under the last row
            // It takes what the rows leave, drawn at its top: never squeezed, never cut.
            Layout.fillHeight: true
            Layout.minimumHeight: implicitHeight
            verticalAlignment: Text.AlignTop
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: L10n.tr("Озвученные реплики появятся здесь — их можно переслушать")
            color: Qt.rgba(1, 1, 1, 0.45)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
    }

    // The one-line prompt of a correction: the whole line in a wide field, Return confirms,
    // Escape cancels, both buttons in the program's own words.
    Dialog {
        id: fixDialog
        objectName: "fixDialog"
        property var line: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, parent ? parent.width - 80 : 560)
        modal: true
        padding: 20
        topPadding: 16
        onAboutToShow: { field.text = line ? line.translated : ""; field.selectAll(); field.forceActiveFocus() }
        onAccepted: {
            const text = field.text.trim()
            if (text !== "" && line) panel.reader.applyFix(line, text)
        }
        background: Rectangle {
            radius: 16
            color: "#1f1e2a"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
        }
        header: Text {
            textFormat: Text.PlainText
            leftPadding: 20
            rightPadding: 20
            topPadding: 18
            text: L10n.tr("Как озвучивать эту реплику")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        contentItem: TextField {
            id: field
            objectName: "fixField"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body + 1
            selectByMouse: true
            leftPadding: 10
            rightPadding: 10
            background: Rectangle {
                implicitHeight: 36
                radius: 9
                color: Qt.rgba(1, 1, 1, 0.07)
                border.width: 1
                border.color: field.activeFocus ? Qt.rgba(138 / 255, 106 / 255, 248 / 255, 0.9) : Qt.rgba(1, 1, 1, 0.16)
            }
            onAccepted: fixDialog.accept()
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            rightPadding: 20
            bottomPadding: 18
            spacing: 10
            SoftButton {
                objectName: "fixSave"
                text: L10n.tr("Сохранить")
                textColor: "black"
                fontSize: Theme.callout
                leftPadding: 16
                rightPadding: 16
                implicitHeight: 32
                focusPolicy: Qt.NoFocus
                background: Rectangle { radius: 16; color: "white" }
                onClicked: fixDialog.accept()
            }
            SoftButton {
                text: L10n.tr("Отмена")
                fontSize: Theme.callout
                leftPadding: 16
                rightPadding: 16
                implicitHeight: 32
                focusPolicy: Qt.NoFocus
                background: GlassSurface { radius: 16 }
                onClicked: fixDialog.reject()
            }
        }
    }
}
