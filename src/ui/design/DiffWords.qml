import QtQuick

// The words of one side of a line, wrapped like a paragraph, each drawn as plain text. A word
// marked changed is struck through in red on the subtitle's side (`spoken` false) and green on
// a light green ground on the spoken side. `words` is a list of {text, changed}.
// The words are laid out in a Flow of the item's width; the item's own implicit width stays 0,
// so a layout that gives it its width does not wait on the words' widths.
Item {
    id: root
    property alias words: flow.words
    property alias spoken: flow.spoken
    property alias color: flow.color
    property alias pixelSize: flow.pixelSize
    property alias weight: flow.weight
    implicitHeight: flow.height

Flow {
    id: flow
    width: root.width
    property var words: []
    property bool spoken: false
    property color color: "white"
    property int pixelSize: 14
    property int weight: Font.Normal

    FontMetrics {
        id: metrics
        font.family: Theme.fontFamily
        font.pixelSize: flow.pixelSize
        font.weight: flow.weight
    }

    Repeater {
        model: flow.words
        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            readonly property bool marked: modelData.changed === true
            // The space after a word belongs to its slot, so no mark runs through it.
            width: word.width + (index < flow.words.length - 1 ? metrics.advanceWidth(" ") : 0)
            height: word.height
            Rectangle {
                visible: slot.marked && flow.spoken
                width: word.width
                height: word.height
                radius: 2
                color: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 0.16)
            }
            Text {
                id: word
                textFormat: Text.PlainText
                // A word longer than the whole line breaks inside itself.
                width: Math.min(Math.ceil(metrics.advanceWidth(slot.modelData.text)) + 1, Math.max(1, flow.width))
                wrapMode: Text.WrapAnywhere
                text: slot.modelData.text
                color: !slot.marked ? flow.color : flow.spoken ? "#7fe3b0" : "#ff9a9a"
                font.strikeout: slot.marked && !flow.spoken
                font.family: Theme.fontFamily
                font.pixelSize: flow.pixelSize
                font.weight: flow.weight
            }
        }
    }
}
}
