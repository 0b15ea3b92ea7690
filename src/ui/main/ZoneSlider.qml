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

    // The read-out's width is that of its widest value, "100%", in its own font: a fixed
    // width cut it to «10» once the card was narrower.
    TextMetrics {
        id: widest
        text: "100%"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
    }
    Text {
        Layout.preferredWidth: Math.max(48, implicitWidth)
        text: L10n.tr(row.title)
        textFormat: Text.PlainText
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
        Layout.preferredWidth: Math.ceil(widest.advanceWidth) + 2
        Layout.minimumWidth: Layout.preferredWidth
        horizontalAlignment: Text.AlignRight
        text: SourceCardModel.percent(row.value)
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
    }
}
