import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The row under the columns: the reader's status line and the switch of the simple and the
// expert view.
RowLayout {
    id: footer
    property string status: ""
    required property QtObject layout

    spacing: 8
    height: 24

    SymbolIcon { name: "info.circle"; color: Qt.rgba(1, 1, 1, 0.55); implicitWidth: 12; implicitHeight: 12 }
    Text {
        textFormat: Text.PlainText
        objectName: "statusLine"
        Layout.fillWidth: true
        text: L10n.tr(footer.status)
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
    }
    SoftButton {
        objectName: "expertSwitch"
        symbol: footer.layout.expert ? "rectangle.compress.vertical" : "slider.horizontal.3"
        text: footer.layout.expert ? L10n.tr("Простой вид") : L10n.tr("Все настройки")
        textColor: Qt.rgba(1, 1, 1, 0.8)
        fontSize: Theme.caption
        implicitHeight: 22
        leftPadding: 10
        rightPadding: 10
        focusPolicy: Qt.NoFocus
        background: Rectangle { radius: 11; color: Qt.rgba(1, 1, 1, footer.layout.expert ? 0.16 : 0.08) }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: footer.layout.expert ? L10n.tr("Спрятать редкие настройки — оставить только главное")
                                           : L10n.tr("Показать все настройки: движки, переводчик, фильтры, словарь, студию голосов")
        onClicked: footer.layout.toggleExpert()
    }
}
