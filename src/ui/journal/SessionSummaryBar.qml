import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Journal

// The latest session in one line for the transcript's heading, and the way into the journal.
Row {
    id: bar
    required property QtObject journal
    property QtObject reader: null

    spacing: 10

    SessionPanelModel { id: pm; journal: bar.journal }
    JournalOpener { id: opener; journal: bar.journal; reader: bar.reader }

    Text {
        textFormat: Text.PlainText
        objectName: "sessionSummary"
        visible: pm.hasSession
        text: pm.summary
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        anchors.verticalCenter: parent.verticalCenter
        HoverHandler { id: summaryHover }
        ToolTip.visible: summaryHover.hovered
        ToolTip.text: L10n.tr(pm.heading)
    }
    GlassSurface {
        width: journalButton.implicitWidth + 20
        height: 24
        radius: 12
        anchors.verticalCenter: parent.verticalCenter
        SoftButton {
            id: journalButton
            objectName: "openJournalBar"
            anchors.fill: parent
            symbol: "book.closed.fill"
            text: L10n.tr("Журнал")
            fontSize: Theme.caption
            focusPolicy: Qt.NoFocus
            onClicked: opener.open()
            ToolTip.visible: hovered
            ToolTip.text: L10n.tr("Журнал прохождения")
        }
    }
}
