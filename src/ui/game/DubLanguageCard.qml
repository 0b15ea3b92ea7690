import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The game tab's first card: the dubbing language, the two ready setups (voices on this
// computer or from a service) and the language of the game's subtitles; in the expert view a
// summary of the setup. Layout only: the rules are in the card's, the switch's and the
// picker's models.
Card {
    id: card
    required property QtObject tab
    property bool expert: false
    property string title: "Язык озвучки"
    // The cloud service section (the voices panel's service part), made by the window; shown
    // while the voices come from a service. None: left out.
    property Component serviceSection: null
    // The local engine's section (the voices tab's), made by the window; shown in the manual
    // section while the voices are local. None: left out.
    property Component localEngineSection: null
    // The Russian engine picker, handed in by the host; it decides itself what it shows.
    property Component ruEnginePicker: null
    // The game translator's choice model. None: no translator row.
    property QtObject translator: null
    readonly property QtObject model: tab.dubCard

    spacing: 10

    // The title with the wide switch beside it, under it, or the compact switch with the
    // language's name when even that does not fit.
    Item {
        id: header
        Layout.fillWidth: true
        readonly property real room: width
        readonly property bool inline: titleRow.implicitWidth + 8 + wide.implicitWidth <= room
        readonly property bool wideFits: wide.implicitWidth <= room
        implicitHeight: inline ? Math.max(titleRow.implicitHeight, wide.implicitHeight)
                      : titleRow.implicitHeight + 8 + (wideFits ? wide.implicitHeight : compact.implicitHeight)
        PanelTitle {
            id: titleRow
            title: card.title
            icon: "waveform"
            anchors.verticalCenter: header.inline ? parent.verticalCenter : undefined
        }
        DubLanguageSwitch {
            id: wide
            model: card.tab.dubSwitch
            visible: header.wideFits
            x: header.inline ? header.width - width : 0
            y: header.inline ? (header.height - height) / 2 : titleRow.implicitHeight + 8
        }
        Row {
            visible: !header.wideFits
            y: titleRow.implicitHeight + 8
            spacing: 8
            DubLanguageSwitch {
                id: compact
                model: card.tab.dubSwitch
                compact: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.tab.dubSwitch.languageName
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [{ preset: "local", icon: "laptopcomputer", title: "На этом компьютере",
                      text: "Бесплатно и без интернета" },
                    { preset: "cloud", icon: "sparkles", title: "Через сервисы",
                      text: "Точнее перевод, живее голоса. Нужен ключ" }]
            delegate: SoftButton {
                id: tile
                required property var modelData
                readonly property bool chosen: card.model.preset === modelData.preset
                objectName: "dubPreset-" + modelData.preset
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                padding: 8
                focusPolicy: Qt.NoFocus
                onClicked: card.model.apply(modelData.preset)
                // The check mark sits on the tile's corner, out of the title's row, so that the
                // title keeps its size and wraps onto a second line where the tile is narrow
                // (the short description leaves that line room without making the tile taller).
                contentItem: ColumnLayout {
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        SymbolIcon {
                            Layout.alignment: Qt.AlignTop
                            name: tile.modelData.icon
                            width: 12
                            height: 12
                        }
                        Text {
                            id: tileTitle
                            Layout.fillWidth: true
                            text: L10n.tr(tile.modelData.title)
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                            lineHeight: 0.92
                            wrapMode: Text.Wrap
                            // Where the whole title stands, for the window's item log.
                            Item {
                                objectName: "dubPresetTitle-" + tile.modelData.preset
                                width: tileTitle.truncated ? tileTitle.implicitWidth : tileTitle.contentWidth
                                height: tileTitle.contentHeight
                            }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: L10n.tr(tile.modelData.text)
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption - 1
                        wrapMode: Text.Wrap
                    }
                }
                SymbolIcon {
                    visible: tile.chosen
                    name: "checkmark.circle.fill"
                    x: tile.width - width + 3
                    y: -3
                    width: 11
                    height: 11
                }
                background: Rectangle {
                    radius: 10
                    color: tile.chosen ? Qt.rgba(180 / 255, 138 / 255, 248 / 255, 0.28) : Qt.rgba(1, 1, 1, 0.06)
                    border.width: 1
                    border.color: tile.chosen ? Qt.rgba(180 / 255, 138 / 255, 248 / 255, 0.8) : Qt.rgba(1, 1, 1, 0.1)
                }
            }
        }
    }

    ColumnLayout {
        visible: card.expert
        Layout.fillWidth: true
        spacing: 4
        Text {
            objectName: "dubSummary"
            Layout.fillWidth: true
            text: card.model.summary
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        Text {
            visible: card.model.keyHintShown
            Layout.fillWidth: true
            text: L10n.tr("Для ИИ-перевода нужен ключ Gemini или OpenAI — выберите сервис ниже и добавьте ключ.")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 197 / 255, 107 / 255, 1)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
    }

    Loader {
        objectName: "dubRuEngine"
        Layout.fillWidth: true
        active: card.ruEnginePicker !== null
        visible: active && item !== null && item.shown
        sourceComponent: card.ruEnginePicker
    }

    GameSubtitlesPicker {
        model: card.tab.subtitles
    }

    Loader {
        objectName: "dubServiceSection"
        Layout.fillWidth: true
        active: !card.model.localVoices && card.serviceSection !== null
        visible: active
        sourceComponent: card.serviceSection
    }

    MoreSection {
        visible: card.expert
        title: "Настроить вручную"
        Loader {
            objectName: "dubLocalEngine"
            Layout.fillWidth: true
            active: card.model.localVoices && card.localEngineSection !== null
            visible: active
            sourceComponent: card.localEngineSection
        }
        RowLayout {
            visible: card.translator !== null
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "dubTranslatorLabel"
                text: L10n.tr(card.model.translatorLabel)
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
            Loader {
                Layout.fillWidth: true
                active: card.translator !== null
                sourceComponent: TranslatorPicker { model: card.translator }
            }
        }
        Loader {
            Layout.fillWidth: true
            active: card.translator !== null
            visible: active
            sourceComponent: TranslatorNote { model: card.translator }
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Голос каждого героя и голоса для прохожих — во вкладке «Герои».")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
    }
}
