import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// Asked before reading starts on the whole screen while the window is shown: reading the
// whole screen puts the window aside (into the tray or the mini view) so that the program
// never reads its own texts, and a user who pressed «Начать» must know why it went away.
// Enter (or «Читать весь экран») starts; Escape or «Отмена» leaves everything as it was.
Popup {
    id: question
    signal confirmed()
    signal cancelled()
    property bool accepted: false

    objectName: "wholeScreenQuestion"
    anchors.centerIn: parent
    width: 460
    modal: true
    focus: true
    padding: 22
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: 14; color: "#1d1b26"; border.color: Qt.rgba(1, 1, 1, 0.14) }
    onAboutToShow: accepted = false
    onOpened: readButton.forceActiveFocus()
    onClosed: if (!accepted) cancelled()

    function accept() {
        accepted = true
        question.close()
        question.confirmed()
    }

    ColumnLayout {
        width: parent.width
        spacing: 14
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Читать весь экран?")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Пока читается весь экран, окно программы уходит в мини-вид, чтобы не читать свои собственные тексты. Чтобы окно оставалось на месте, выберите окно игры в «Другое окно».")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.callout
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            SoftButton {
                objectName: "wholeScreenCancel"
                text: L10n.tr("Отмена")
                fontSize: Theme.callout
                onClicked: question.close()
            }
            SoftButton {
                id: readButton
                objectName: "wholeScreenRead"
                text: L10n.tr("Читать весь экран")
                textColor: "black"
                fontSize: Theme.callout
                background: Rectangle { radius: 16; color: readButton.activeFocus ? "white" : Qt.rgba(1, 1, 1, 0.85) }
                onClicked: question.accept()
                Keys.onReturnPressed: question.accept()
                Keys.onEnterPressed: question.accept()
            }
        }
    }
}
