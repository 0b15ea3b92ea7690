import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Account
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// The row above the two columns: the mode switch, the help menu, the tray button and the
// start/stop button of reading.
RowLayout {
    id: header
    required property QtObject reader
    required property QtObject layout
    // The application object (its account), when the program has one.
    property QtObject app: null
    signal minimise()
    // «Начать» / «Стоп»: the window decides (reading the whole screen is asked first).
    signal toggleRequested()
    signal checkAll()
    signal about()
    signal firstRun()

    spacing: 14
    height: 40

    Item { Layout.fillWidth: true }

    // Game or video mode: the other mode's button stops reading first (AppModeSwitchModel).
    AppModeSwitchModel {
        id: modeSwitch
        reader: header.reader
    }
    GlassSurface {
        radius: 16
        implicitWidth: modes.implicitWidth + 8
        implicitHeight: 32
        ToolTip.visible: modesHover.hovered
        ToolTip.delay: 600
        ToolTip.text: modeSwitch.help
        HoverHandler { id: modesHover }
        Row {
            id: modes
            anchors.centerIn: parent
            spacing: 2
            Repeater {
                model: modeSwitch.modes
                delegate: SoftButton {
                    required property var modelData
                    objectName: "mode-" + modelData.id
                    readonly property bool chosen: modelData.current
                    symbol: modelData.icon
                    text: modelData.title
                    textFormat: Text.PlainText
                    fontSize: Theme.caption
                    height: 26
                    leftPadding: 12
                    rightPadding: 12
                    textColor: chosen ? Theme.text : Theme.secondaryText
                    background: Rectangle {
                        radius: 13
                        color: parent.chosen ? Qt.rgba(1, 1, 1, 0.15) : "transparent"
                    }
                    onClicked: modeSwitch.choose(modelData.id)
                }
            }
        }
    }

    // Help: the interface language, the self-check and About.
    GlassSurface {
        radius: 16
        implicitWidth: helpButton.implicitWidth + 28
        implicitHeight: 32
        SoftButton {
            id: helpButton
            objectName: "helpMenu"
            anchors.centerIn: parent
            symbol: "questionmark.circle"
            text: L10n.tr("Помощь")
            fontSize: Theme.caption
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: L10n.tr("Инструкция и проверка всего: разрешения, окно, рамка субтитров, голос, перевод и звук")
            onClicked: helpMenu.open()
        }
        Menu {
            id: helpMenu
            y: parent.height + 4
            // As wide as its widest line, not as its frame: the account's line («Вхід в акаунт
            // не налаштовано») was cut.
            width: {
                let widest = implicitWidth
                for (let i = 0; i < count; ++i) {
                    const item = itemAt(i)
                    // A submenu's line leaves its arrow out of its own width.
                    if (item) widest = Math.max(widest, item.implicitWidth + (item.subMenu && item.arrow ? item.arrow.width + item.spacing : 0))
                }
                return widest
            }
            MenuItem {
                objectName: "firstRunItem"
                text: L10n.tr("Первая настройка")
                onTriggered: header.firstRun()
            }
            Menu {
                title: L10n.tr("Язык интерфейса")
                // The two languages are shown in their own names.
                MenuItem { text: "Русский"; checkable: true; checked: L10n.language === "ru"; onTriggered: L10n.language = "ru" }
                MenuItem { text: "Українська"; checkable: true; checked: L10n.language === "uk"; onTriggered: L10n.language = "uk" }
            }
            MenuItem {
                objectName: "checkAllItem"
                text: L10n.tr("Проверить всё")
                onTriggered: header.checkAll()
            }
            MenuSeparator {}
            MenuItem {
                text: L10n.tr("О программе")
                onTriggered: header.about()
            }
            AccountMenuItems { account: header.app ? header.app.account : null }
        }
    }

    GlassSurface {
        radius: 16
        implicitWidth: trayButton.implicitWidth + 28
        implicitHeight: 32
        SoftButton {
            id: trayButton
            objectName: "minimise"
            anchors.centerIn: parent
            symbol: "menubar.arrow.up.rectangle"
            text: L10n.tr("Свернуть")
            fontSize: Theme.caption
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: L10n.tr("Свернуть в значок на панели задач (или в мини-вид, где панели нет); окно вернётся по клику на него")
            onClicked: header.minimise()
        }
    }

    SoftButton {
        id: startButton
        objectName: "startStop"
        symbol: header.reader.isRunning ? "stop.fill" : "play.fill"
        text: header.reader.isRunning ? L10n.tr("Стоп") : L10n.tr("Начать")
        textColor: "black"
        fontSize: Theme.caption
        implicitHeight: 32
        leftPadding: 18
        rightPadding: 18
        focusPolicy: Qt.NoFocus
        background: Rectangle { radius: 16; color: "white" }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: header.reader.isRunning ? L10n.tr("Остановить чтение субтитров")
                                              : L10n.tr("Начать чтение субтитров (пробел)")
        onClicked: header.toggleRequested()
    }
}
