import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The place of a panel whose part of the program is not built yet: its title and a plain
// notice, no controls.
Card {
    id: panel
    property string title: ""

    PanelTitle { title: panel.title }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: L10n.tr("Эта панель пока недоступна.")
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
        wrapMode: Text.Wrap
    }
}
