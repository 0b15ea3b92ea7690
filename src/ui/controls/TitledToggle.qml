import QtQuick
import QtQuick.Controls
import Tolveramin.Controls

// A switch with a Russian title, shown in the interface language. Bind `checked` to the
// setting and write the setting back on `toggled`:
//     TitledToggle { title: "Автостарт"; checked: settings.autoStart; onToggled: settings.autoStart = checked }
Switch {
    property string title

    text: L10n.tr(title)
}
