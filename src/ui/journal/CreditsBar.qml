import QtQuick
import QtQuick.Layouts
import Tolveramin.Design
import Tolveramin.Journal

// One bar of the credits panel: the title with the percentage left, a thin bar in the colour
// of what is left (`fraction`, 0 to 1), and a detail line. Title and detail are shown as
// they come.
ColumnLayout {
    id: bar
    property string title: ""
    property real fraction: 0
    property string detail: ""

    spacing: 4
    Layout.fillWidth: true

    CreditsBarModel { id: rules; left: bar.fraction; available: track.width }

    RowLayout {
        Layout.fillWidth: true
        Text {
            textFormat: Text.PlainText
            text: bar.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            objectName: "creditsPercent"
            text: rules.percentText
            color: rules.color
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            font.weight: Font.Bold
        }
    }
    Item {
        id: track
        Layout.fillWidth: true
        implicitHeight: 6
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.12)
        }
        Rectangle {
            objectName: "creditsFill"
            width: rules.fillWidth
            height: parent.height
            radius: 3
            color: rules.color
        }
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: bar.detail
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
    }
}
