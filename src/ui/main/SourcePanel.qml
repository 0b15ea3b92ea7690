import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// What is read and how: the source card (clients, any window), the zone card (automatic
// search, four sliders, which lines count) and the in-game card. With `zoneOnly`, only the
// zone card and without the named-lines switch. Every control reads and writes the reader or
// the settings directly.
ColumnLayout {
    id: panel
    required property QtObject reader
    required property QtObject settings
    property QtObject clients: null
    property bool zoneOnly: false

    spacing: 16

    Card {
        objectName: "sourceCard"
        visible: !panel.zoneOnly
        fill: false
        spacing: 10
        Text {
            textFormat: Text.PlainText
            text: L10n.tr("Источник субтитров")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
        }
        GridLayout {
            id: tiles
            Layout.fillWidth: true
            // Two tiles a row where their names fit whole, else one (the smallest window).
            columns: width >= 330 ? 2 : 1
            columnSpacing: 8
            rowSpacing: 8
            enabled: !panel.reader.isRunning
            Repeater {
                model: panel.clients ? panel.clients.clients : []
                delegate: ClientTile {
                    required property string modelData
                    readonly property var state: panel.clients.tile(modelData,
                        SourceCardModel.clientHasWindow(panel.reader.sources, modelData),
                        panel.reader.launchingApp === modelData)
                    objectName: "client-" + modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    name: state.name
                    status: state.status
                    tooltip: state.tooltip
                    mark: state.mark
                    dimmed: state.dimmed
                    enabled: state.enabled
                    onClicked: panel.reader.launch(modelData)
                }
            }
            ClientTile {
                id: anyWindow
                objectName: "anyWindow"
                Layout.fillWidth: true
                Layout.preferredWidth: 10
                readonly property bool plain: SourceCardModel.plainWindowChosen(panel.reader.selectedSource)
                symbol: "macwindow.on.rectangle"
                name: L10n.tr("Другое окно")
                status: SourceCardModel.anyWindowLine(panel.reader.selectedSource)
                mark: plain ? "check" : "chevron"
                tooltip: L10n.tr("Любое окно: Steam, эмулятор, игра под Wine, другой клиент трансляции")
                onClicked: { panel.reader.refreshSources(); windowMenu.open() }
                Menu {
                    id: windowMenu
                    objectName: "anyWindowMenu"
                    y: anyWindow.height + 4
                    // Wide enough for whole labels (two windows of one program differ only in
                    // their titles), kept inside the window.
                    margins: 8
                    width: Math.min(Math.max(anyWindow.width, widest + 56),
                                    anyWindow.Window.window ? anyWindow.Window.window.width - 16 : 600)
                    readonly property var windows: SourceCardModel.otherWindows(panel.reader.sources)
                    readonly property real widest: {
                        let w = labelMetrics.advanceWidth(L10n.tr("Обновить список окон"))
                        for (const s of windows) w = Math.max(w, labelMetrics.advanceWidth(L10n.tr(s.label)))
                        return w
                    }
                    FontMetrics { id: labelMetrics; font.family: Theme.fontFamily; font.pixelSize: Theme.body }
                    MenuItem {
                        visible: windowMenu.windows.length === 0
                        height: visible ? implicitHeight : 0
                        enabled: false
                        text: L10n.tr("Других окон нет")
                    }
                    // The windows go between the first line and the divider: a Repeater in a
                    // menu would put them at its end.
                    Instantiator {
                        model: windowMenu.windows
                        delegate: PlainMenuItem {
                            required property var modelData
                            objectName: "window-" + modelData.id
                            text: L10n.tr(modelData.label)
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.body
                            onTriggered: panel.reader.selectedSourceID = modelData.id
                        }
                        onObjectAdded: (index, object) => windowMenu.insertItem(index + 1, object)
                        onObjectRemoved: (index, object) => windowMenu.removeItem(object)
                    }
                    MenuSeparator {}
                    MenuItem {
                        objectName: "wholeScreen"
                        text: L10n.tr("Весь экран")
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.body
                        onTriggered: panel.reader.selectedSourceID = "screen"
                    }
                    MenuItem {
                        text: L10n.tr("Обновить список окон")
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.body
                        onTriggered: { panel.reader.refreshSources(); panel.reader.capturePreview() }
                    }
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: SourceCardModel.wholeScreenChosen(panel.reader.selectedSource)
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: L10n.tr("Откройте PS Remote Play, PXPlay или Steam Link кнопкой выше — или выберите любое окно с игрой в «Другое окно».")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
    }

    Card {
        objectName: "zoneCard"
        fill: false
        spacing: 10
        PanelTitle {
            title: "Зона субтитров"
            hint: "Распознаётся только текст внутри рамки, и субтитры выводятся там же. Подгони рамку под строку субтитров игры — меню, карта и подсказки озвучиваться не будут. Во время чтения рамка скрыта."
        }
        SoftButton {
            objectName: "findZone"
            readonly property bool idle: panel.reader.zoneSearch === null || panel.reader.zoneSearch === undefined
            visible: idle
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            symbol: "text.viewfinder"
            text: L10n.tr("Найти субтитры автоматически")
            fontSize: Theme.caption
            // A button that looks like one: on glass, like the other soft buttons.
            background: GlassSurface { radius: 15 }
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: L10n.tr("Включите момент, где персонаж говорит, и нажмите — приложение само поставит рамку на субтитры")
            onClicked: panel.reader.findSubtitleZone()
        }
        ColumnLayout {
            visible: panel.reader.zoneSearch !== null && panel.reader.zoneSearch !== undefined
            Layout.fillWidth: true
            spacing: 5
            RowLayout {
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    text: L10n.tr("Ищу субтитры в кадре…")
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                Item { Layout.fillWidth: true }
                SoftButton {
                    objectName: "cancelZoneSearch"
                    text: L10n.tr("Отмена")
                    fontSize: Theme.caption - 1
                    onClicked: panel.reader.cancelZoneSearch()
                }
            }
            ProgressBar {
                Layout.fillWidth: true
                from: 0
                to: 1
                value: parent.visible ? panel.reader.zoneSearch : 0
                palette.highlight: Theme.warning  // the source card's accent, #FFD24A
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: panel.reader.zoneSearchResult !== null && panel.reader.zoneSearchResult !== undefined
                     && (panel.reader.zoneSearch === null || panel.reader.zoneSearch === undefined)
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: visible ? L10n.tr(panel.reader.zoneSearchResult) : ""
            color: Qt.rgba(1, 1, 1, 0.65)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
        MoreSection {
            title: "Настроить вручную"
            ZoneSlider {
                objectName: "sliderTop"
                title: "Верх"; from: 0; to: 0.95
                value: panel.settings.subtitleTop
                onMoved: (v) => panel.settings.subtitleTop = v
            }
            ZoneSlider {
                title: "Низ"; from: 0.05; to: 1
                value: panel.settings.subtitleBottom
                onMoved: (v) => panel.settings.subtitleBottom = v
            }
            ZoneSlider {
                title: "Ширина"; from: 0.2; to: 1
                value: panel.settings.subtitleWidth
                onMoved: (v) => panel.settings.subtitleWidth = v
            }
            ZoneSlider {
                title: "Сдвиг"; from: 0; to: 1
                value: panel.settings.subtitleCenter
                onMoved: (v) => panel.settings.subtitleCenter = v
            }
        }
        MoreSection {
            headingName: "zoneMore"
            title: "Дополнительно"
            SwitchRow {
                title: "Только текст по центру"
                detail: "Читается только текст посередине рамки — меню и подсказки сбоку пропускаются"
                checked: panel.settings.centeredOnly
                onToggled: (on) => panel.settings.centeredOnly = on
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.16) }
            SwitchRow {
                visible: !panel.zoneOnly
                title: "Только реплики с именем"
                detail: "Если в игре включены имена говорящих — читаются только строки «Имя: текст»"
                checked: panel.settings.namedOnly
                onToggled: (on) => panel.settings.namedOnly = on
            }
            Rectangle { visible: !panel.zoneOnly; Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.16) }
            SwitchRow {
                objectName: "zoneShowFrame"
                title: "Показывать рамку при настройке"
                checked: panel.settings.showZone
                onToggled: (on) => panel.settings.showZone = on
            }
        }
    }

    Card {
        objectName: "inGameCard"
        visible: !panel.zoneOnly
        // The last card takes what height the side column leaves (when this panel is the
        // column's last; elsewhere the panel gets its natural height and nothing is left).
        fill: true
        spacing: 10
        Text {
            textFormat: Text.PlainText
            text: L10n.tr("Во время игры")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
        }
        SwitchRow {
            title: "Авто-пауза"
            detail: "Озвучка молчит, если окно игры свёрнуто или картинка замерла: пауза, меню, карта"
            checked: panel.settings.autoPause
            onToggled: (on) => panel.settings.autoPause = on
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.16) }
        SwitchRow {
            title: "Автостарт"
            detail: "Чтение начинается само, когда PXPlay или Remote Play подключился к PS5. Если остановить вручную — само не запустится, пока не переподключитесь"
            checked: panel.settings.autoStart
            onToggled: (on) => panel.settings.autoStart = on
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.16) }
        SwitchRow {
            title: "Быстрые клавиши поверх игры"
            detail: "Работают, даже когда в фокусе PXPlay или Remote Play"
            checked: panel.settings.globalHotkeys
            onToggled: (on) => panel.settings.globalHotkeys = on
        }
        Column {
            visible: panel.settings.globalHotkeys
            spacing: 4
            Repeater {
                model: SourceCardModel.hotKeys()
                delegate: Row {
                    required property var modelData
                    spacing: 8
                    Rectangle {
                        width: keys.implicitWidth + 12
                        height: keys.implicitHeight + 4
                        radius: 5
                        color: Qt.rgba(1, 1, 1, 0.12)
                        Text {
                            id: keys
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: modelData.keys
                            color: Theme.text
                            font.family: "monospace"
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        color: Qt.rgba(1, 1, 1, 0.75)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption - 1
                    }
                }
            }
        }
    }
}
