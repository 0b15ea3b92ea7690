import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls

// The window "about": sized to its content and not resizable.
ApplicationWindow {
    id: window

    required property QtObject app

    objectName: "about"
    title: L10n.tr("О программе TOLVERAMIN")
    width: content.implicitWidth + 64
    height: content.implicitHeight + 64
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        spacing: 10

        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "TOLVERAMIN"
            font.pixelSize: 28
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr("Версия %@").replace("%@", Qt.application.version)
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr("Программа для живого дубляжа игр и видео.")
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr("Закрыть")
            onClicked: window.close()
        }
    }
}
