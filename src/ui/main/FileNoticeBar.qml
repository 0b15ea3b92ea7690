import QtQuick
import QtQuick.Layouts
import Tolveramin.Design

// Problems with the user's files (settings reset, a damaged file moved aside, a change that
// could not be saved), each shown once until the user closes it. `notices` is the program's
// FileNotices: `pending` holds Russian texts, shown through L10n.tr; `dismiss(text)` closes one.
Column {
    id: bar
    property QtObject notices: null

    objectName: "fileNotices"
    spacing: 6
    width: 560

    Repeater {
        model: bar.notices ? bar.notices.pending : []
        delegate: GlassSurface {
            id: notice
            required property string modelData
            objectName: "fileNotice"
            width: bar.width
            height: row.implicitHeight + 20
            radius: 10

            RowLayout {
                id: row
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: L10n.tr(notice.modelData)
                    wrapMode: Text.Wrap
                    color: Theme.warning
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.callout
                }
                SoftButton {
                    objectName: "dismissFileNotice"
                    text: L10n.tr("Понятно")
                    onClicked: bar.notices.dismiss(notice.modelData)
                }
            }
        }
    }
}
