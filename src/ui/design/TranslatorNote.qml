import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// What the translator really used does, and where useful a hint to add a key.
ColumnLayout {
    id: root
    // The translator choice's model (its chips, choice, note and hint).
    required property QtObject model

    spacing: 2

    Repeater {
        model: [root.model.note, root.model.hint]
        delegate: Text {
            required property string modelData
            required property int index
            objectName: index === 0 ? "translatorNote" : "translatorHint"
            visible: modelData !== ""
            Layout.fillWidth: true
            text: modelData
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 2
            wrapMode: Text.Wrap
        }
    }
}
