import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The voice service card of the voices panel: the provider, its key, the key guide, the
// top-up link, what is left of the cloud credit (the compact credits panel), and, for
// ElevenLabs, the export of the chosen voices as a preset. The sheets open over the whole
// window.
Card {
    id: card
    required property VoicesPanelModel panel
    // The compact credits panel, made by the side panel (it belongs to the journal's views);
    // none: it is left out.
    property Component creditsPanel: null

    fill: false
    spacing: 10

    PanelTitle { title: "Озвучка"; icon: "waveform" }

    ComboBox {
        objectName: "voiceProvider"
        Layout.fillWidth: true
        model: card.panel.providers
        currentIndex: card.panel.providerIndex
        onActivated: index => card.panel.providerIndex = index
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: card.panel.keyState
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        SoftButton {
            objectName: "editKey"
            visible: card.panel.cloud
            symbol: "key.fill"
            text: L10n.tr("API-ключ…")
            fontSize: Theme.caption
            onClicked: card.panel.editKey()
        }
    }
    Loader {
        Layout.fillWidth: true
        active: card.panel.cloud && card.creditsPanel !== null
        visible: active && item !== null && item.shown
        sourceComponent: card.creditsPanel
    }
    SoftButton {
        objectName: "openKeyGuide"
        symbol: "key.horizontal.fill"
        text: L10n.tr("Как подключить API-ключ")
        fontSize: Theme.caption
        onClicked: keyGuide.open()
    }
    SoftButton {
        visible: card.panel.topUpUrl.toString() !== ""
        symbol: "creditcard"
        text: L10n.tr("Пополнить баланс")
        fontSize: Theme.caption
        onClicked: Qt.openUrlExternally(card.panel.topUpUrl)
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
    BusyIndicator {
        visible: card.panel.loading
        running: visible
        implicitWidth: 16
        implicitHeight: 16
    }
    Text {
        Layout.fillWidth: true
        visible: card.panel.voicesError !== ""
        text: card.panel.voicesError
        wrapMode: Text.Wrap
        color: Theme.removed
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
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
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.title
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: card.panel.exportMessage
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
