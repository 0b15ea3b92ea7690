import QtQuick
import QtQuick.Controls
import Tolveramin.Controls

// A button with a Russian title, shown in the interface language: TitledButton { title:
// "Закрыть"; onClicked: … }.
Button {
    property string title

    text: L10n.tr(title)
}
