import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// One fraction of the zone as a slider with its value in whole percent.
RowLayout {
    id: row
    property string title: ""
    property real value: 0
    property real from: 0
    property real to: 1
    signal moved(real value)

    Layout.fillWidth: true
    spacing: 8

    Text {
        textFormat: Text.PlainText
        Layout.preferredWidth: 48
        text: L10n.tr(row.title)
        color: Qt.rgba(1, 1, 1, 0.75)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
    }
    Slider {
        Layout.fillWidth: true
        from: row.from
        to: row.to
        value: row.value
        focusPolicy: Qt.NoFocus
        onMoved: row.moved(value)
    }
    Text {
        textFormat: Text.PlainText
        Layout.preferredWidth: 34
        horizontalAlignment: Text.AlignRight
        text: SourceCardModel.percent(row.value)
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
    }
}
