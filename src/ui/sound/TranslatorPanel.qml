import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Sound

// The translator of the current mode: its chips, its note and, for a translated video on the
// offline translator, whether that translator has the video's pair.
Card {
    id: panel
    required property TranslatorChoiceModel model
    property string title: ""

    spacing: 10

    PanelTitle { title: panel.title; icon: "globe" }
    TranslatorPicker { Layout.fillWidth: true; model: panel.model }
    TranslatorNote { Layout.fillWidth: true; model: panel.model }
    Text {
        objectName: "translatorReadiness"
        visible: panel.model.readiness !== ""
        Layout.fillWidth: true
        text: panel.model.readiness
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.65)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }
}
