import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The voices panel: the voice service (tile grid, key, key guide, key test, top-up, model),
// the default voices, the passers-by and own voices for everyone, the preset export and the
// cloning of a voice; the model's part says which of them this placement shows. The sheets
// open over the whole window.
Card {
    id: card
    required property VoicesPanelModel panel
    // The compact credits panel, made by the side panel (it belongs to the journal's views);
    // none: it is left out.
    property Component creditsPanel: null
    // Set inside another card (the dub language card): no heading, no card of its own.
    property bool embedded: false

    fill: false
    bare: embedded
    spacing: 12
    Component.onCompleted: card.panel.shown()

    PanelTitle {
        visible: !card.embedded
        title: card.panel.passersByShown ? "Прохожие и реплики без имени" : "Озвучка"
        icon: card.panel.passersByShown ? "person.3.fill" : "waveform"
    }

    // --- The service ------------------------------------------------------------------
    GlassSurface {
        visible: card.panel.serviceShown
        Layout.fillWidth: true
        implicitHeight: grid.implicitHeight + 6
        radius: 18
        GridLayout {
            id: grid
            x: 3
            y: 3
            width: parent.width - 6
            columns: Math.max(1, card.panel.tileColumns)
            columnSpacing: 4
            rowSpacing: 4
            Repeater {
                model: card.panel.tiles
                SoftButton {
                    id: tile
                    required property var modelData
                    objectName: "tile." + modelData.provider
                    // Equal columns whatever the names' lengths; a long name shrinks.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 10
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 30
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    text: modelData.title
                    background: Rectangle {
                        visible: tile.modelData.selected
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.16)
                        border.color: Qt.rgba(1, 1, 1, 0.25)
                        border.width: 1
                    }
                    contentItem: Text {
                        text: tile.modelData.title
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        color: Qt.rgba(1, 1, 1, tile.modelData.selected ? 1 : 0.65)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                        font.weight: tile.modelData.selected ? Font.DemiBold : Font.Normal
                    }
                    onClicked: card.panel.chooseProvider(modelData.provider)
                }
            }
        }
    }
    SoftButton {
        objectName: "moreProviders"
        visible: card.panel.serviceShown
        symbol: card.panel.allProviders ? "chevron.up" : "chevron.down"
        text: card.panel.moreLabel
        textColor: Qt.rgba(1, 1, 1, 0.6)
        fontSize: 11
        onClicked: card.panel.toggleProviders()
    }
    Loader {
        objectName: "localEngineSection"
        Layout.fillWidth: true
        active: card.panel.localEngine !== null && card.panel.localEngine.shownHere
        visible: active
        sourceComponent: LocalEngineSection { model: card.panel.localEngine }
    }
    RowLayout {
        visible: card.panel.serviceShown && card.panel.cloud
        Layout.fillWidth: true
        spacing: 8
        SymbolIcon {
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            name: card.panel.keySaved ? "checkmark.seal.fill" : "key.fill"
            color: card.panel.keySaved ? Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1) : Qt.rgba(1, 196 / 255, 106 / 255, 1)
        }
        Text {
            objectName: "keyState"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: card.panel.keyState
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        SoftButton {
            objectName: "editKey"
            leftPadding: 12
            rightPadding: 12
            topPadding: 6
            bottomPadding: 6
            text: card.panel.keyButtonTitle
            fontSize: Theme.caption
            background: GlassSurface { radius: 13 }
            onClicked: card.panel.editKey()
        }
    }
    Loader {
        Layout.fillWidth: true
        active: card.panel.serviceShown && card.panel.cloud && card.creditsPanel !== null
        visible: active && item !== null && item.shown
        sourceComponent: card.creditsPanel
    }
    SoftButton {
        id: guideButton
        objectName: "openKeyGuide"
        visible: card.panel.serviceShown && card.panel.cloud
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        leftPadding: 12
        rightPadding: 12
        readonly property color ink: card.panel.needsGuide ? "black" : "white"
        ToolTip.visible: hovered
        ToolTip.text: L10n.tr("Пошаговая инструкция: где взять API-ключ и как его вставить")
        background: Rectangle {
            radius: height / 2
            color: card.panel.needsGuide ? Qt.rgba(1, 210 / 255, 74 / 255, 1) : Qt.rgba(1, 1, 1, 0.14)
            border.width: card.panel.needsGuide ? 0 : 1
            border.color: Qt.rgba(1, 1, 1, 0.3)
        }
        contentItem: RowLayout {
            spacing: 8
            SymbolIcon { Layout.preferredWidth: 13; Layout.preferredHeight: 13; name: "book.pages.fill"; color: guideButton.ink }
            Text {
                text: L10n.tr("Как получить ключ")
                textFormat: Text.PlainText
                color: guideButton.ink
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            SymbolIcon { Layout.preferredWidth: 9; Layout.preferredHeight: 9; name: "chevron.right"; color: guideButton.ink; opacity: 0.7 }
        }
        onClicked: keyGuide.open()
    }
    // The two buttons keep their size; on a narrow column the second goes under the first.
    Flow {
        visible: card.panel.serviceShown && card.panel.cloud && card.panel.keySaved
        Layout.fillWidth: true
        spacing: 8
        SoftButton {
            objectName: "testKey"
            enabled: !card.panel.testingKey
            height: 28
            leftPadding: 12
            rightPadding: 12
            symbol: card.panel.testingKey ? "" : "checkmark.shield"
            text: card.panel.testingKey ? L10n.tr("Проверяю…") : L10n.tr("Проверить ключ")
            fontSize: Theme.caption
            background: GlassSurface { radius: 14 }
            ToolTip.visible: hovered
            ToolTip.text: L10n.tr("Озвучит короткую фразу этим сервисом и скажет, работает ли ключ")
            onClicked: card.panel.testKey()
            BusyIndicator {
                visible: card.panel.testingKey
                running: visible
                anchors.left: parent.left
                anchors.leftMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 14
                implicitHeight: 14
            }
        }
        SoftButton {
            objectName: "topUp"
            visible: card.panel.topUpUrl.toString() !== ""
            height: 28
            leftPadding: 12
            rightPadding: 12
            symbol: "creditcard"
            text: L10n.tr("Пополнить баланс")
            fontSize: Theme.caption
            background: GlassSurface { radius: 14 }
            ToolTip.visible: hovered
            ToolTip.text: card.panel.topUpHelp
            onClicked: Qt.openUrlExternally(card.panel.topUpUrl)
        }
    }
    RowLayout {
        visible: card.panel.serviceShown && card.panel.cloud && card.panel.keySaved && card.panel.keyTested
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
            name: card.panel.keyTestOk ? "checkmark.circle.fill" : "xmark.octagon.fill"
            color: resultText.color
        }
        Text {
            id: resultText
            objectName: "keyTestResult"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: card.panel.keyTestMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.panel.keyTestOk ? Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1) : Qt.rgba(1, 138 / 255, 138 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }
    RowLayout {
        visible: card.panel.serviceShown && card.panel.modelShown
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: L10n.tr("Модель")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        ComboBox {
            objectName: "elevenModel"
            Layout.fillWidth: true
            model: card.panel.models
            currentIndex: card.panel.modelIndex
            onActivated: index => card.panel.modelIndex = index
            font.pixelSize: Theme.caption
        }
    }

    // --- The voices -------------------------------------------------------------------
    ColumnLayout {
        visible: card.panel.passersByShown
        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            spacing: 6
            Text {
                text: L10n.tr("Сейчас рядом")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Hint {
                text: "У прохожих, полиции и других людей без имени героя подпись в субтитрах одна, но цвет имени у каждого свой. По цвету каждому даётся свой голос, а пол — по тембру его голоса (только пока висит его субтитр, без голосов героев). Если человек молчит полторы минуты, он забывается: тот же цвет потом — уже другой человек. Реплики совсем без имени (радио, за кадром) тоже получают голос сами — по полу и тембру."
            }
        }
        Text {
            objectName: "crowdNote"
            visible: card.panel.crowdNote !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: card.panel.crowdNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        Repeater {
            model: card.panel.crowdRows
            RowLayout {
                id: crowdRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    radius: 6
                    color: crowdRow.modelData.color !== "" ? crowdRow.modelData.color : Qt.rgba(1, 1, 1, 0.25)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                }
                ColumnLayout {
                    spacing: 0
                    Text {
                        text: crowdRow.modelData.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                    }
                    Text {
                        text: crowdRow.modelData.detail
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                VoiceMenu {
                    Layout.maximumWidth: 150
                    Layout.preferredWidth: 150
                    model: crowdRow.modelData.items
                    currentIndex: crowdRow.modelData.index
                    onActivated: index => card.panel.pickCrowdVoice(crowdRow.modelData.id, valueAt(index))
                }
            }
        }
    }
    ColumnLayout {
        visible: card.panel.defaultVoicesShown
        Layout.fillWidth: true
        spacing: 8
        Text {
            visible: card.panel.passersByShown
            text: L10n.tr("Все без имени героя говорят этими голосами:")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        VoicePickerRow { panel: card.panel; gender: "female" }
        VoicePickerRow { panel: card.panel; gender: "male" }
    }
    Rectangle {
        visible: card.panel.passersByShown || card.panel.defaultVoicesShown
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    RowLayout {
        visible: card.panel.passersByShown || card.panel.defaultVoicesShown
        spacing: 6
        Switch {
            objectName: "uniqueVoices"
            checked: card.panel.uniqueVoices
            onToggled: card.panel.uniqueVoices = checked
            scale: 0.75
        }
        Text {
            text: L10n.tr("Свой голос у каждого персонажа")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        Hint { text: "Голос выбирается сам и запоминается — меняется в «Героях»" }
    }
    MoreSection {
        visible: card.panel.passersByShown || card.panel.defaultVoicesShown
        title: "Дополнительно"
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                name: "theatermasks.fill"
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    text: L10n.tr("Эмоции — автоматически")
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
                Text {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    text: L10n.tr("По концу фразы в субтитрах: «?» — вопрос, «!» — восклицание, «?!» и КАПС — крик, «…» — неуверенно с паузами. Плюс громкость оригинального голоса: кричит — громче, шепчет — тише. Темп подстраивается, чтобы успеть, пока субтитр на экране.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
        SoftButton {
            objectName: "exportPreset"
            visible: card.panel.exportShown
            enabled: card.panel.exportEnabled
            symbol: "square.and.arrow.down.on.square"
            text: L10n.tr("Сохранить мой выбор как набор для всех")
            textColor: Qt.rgba(1, 1, 1, 0.7)
            fontSize: Theme.caption
            ToolTip.visible: hovered
            ToolTip.text: L10n.tr("Голоса для мужчин, женщин и героев сохранятся в файл, который можно встроить в приложение")
            onClicked: card.panel.exportPreset()
        }
    }
    SoftButton {
        objectName: "cloneVoice"
        visible: card.panel.cloneShown
        enabled: card.panel.cloneEnabled
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        symbol: "person.wave.2.fill"
        text: L10n.tr("Клонировать голос…")
        fontSize: Theme.caption
        background: GlassSurface { radius: 16 }
        onClicked: card.panel.clone.start()
    }
    BusyIndicator {
        visible: card.panel.loading
        running: visible
        implicitWidth: 16
        implicitHeight: 16
    }
    Text {
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        visible: card.panel.voicesError !== ""
        text: card.panel.voicesError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.removed
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }

    KeyGuideSheet {
        id: keyGuide
        parent: Overlay.overlay
        guide: card.panel.keyGuide
    }
    ApiKeySheet {
        parent: Overlay.overlay
        panel: card.panel
    }
    Loader {
        active: card.panel.clone !== null
        sourceComponent: VoiceCloneSheet {
            parent: Overlay.overlay
            sheet: card.panel.clone
        }
    }
    // The export's outcome; its title is the same in both interface languages.
    Popup {
        objectName: "exportMessage"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        modal: true
        padding: 22
        visible: card.panel.exportMessage !== ""
        onClosed: card.panel.clearExportMessage()
        background: Rectangle { radius: 14; color: "#1d1b26"; border.color: Qt.rgba(1, 1, 1, 0.14) }
        ColumnLayout {
            width: parent.width
            spacing: 12
            Text {
                text: "Набор голосов"
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.title
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: card.panel.exportMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.body
            }
            Button {
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: card.panel.clearExportMessage()
            }
        }
    }
}
