import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls

// The window "main". Its content is a placeholder until the main window's views exist.
ApplicationWindow {
    id: window

    required property QtObject reader
    required property QtObject app
    required property QtObject settings

    objectName: "main"
    title: "TOLVERAMIN"
    width: 1320
    height: 860
    minimumWidth: 1100
    minimumHeight: 740

    menuBar: MenuBar {
        Menu {
            title: "TOLVERAMIN"
            MenuItem {
                objectName: "aboutCommand"
                text: L10n.tr("О программе TOLVERAMIN")
                onTriggered: window.app.openAbout()
            }
            Menu {
                title: L10n.tr("Язык интерфейса")
                MenuItem {
                    text: L10n.tr("Русский")
                    checkable: true
                    checked: L10n.language === "ru"
                    onTriggered: L10n.language = "ru"
                }
                MenuItem {
                    text: L10n.tr("Українська")
                    checkable: true
                    checked: L10n.language === "uk"
                    onTriggered: L10n.language = "uk"
                }
            }
            MenuSeparator {}
            MenuItem {
                text: L10n.tr("Выход")
                onTriggered: window.app.quitProgram()
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Quit]
        onActivated: window.app.quitProgram()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr("Скоро здесь появится главное окно TOLVERAMIN.")
            font.pixelSize: 18
        }
        Label {
            objectName: "statusLine"
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr(window.reader.status)
            opacity: 0.7
        }
    }
}
