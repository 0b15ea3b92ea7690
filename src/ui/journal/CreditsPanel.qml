import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Journal

// What is left of the user's cloud credit per provider with a saved key: ElevenLabs from the
// quota it reports, Gemini and OpenAI from the program's own estimate. The full form is a card
// with a heading; the compact one (inside the voice settings) has neither, nor any controls.
// With no provider to show, nothing is shown.
Item {
    id: panel
    required property QtObject settings
    required property QtObject meter
    property bool compact: false

    readonly property bool shown: pm.rows.length > 0
    visible: shown
    implicitWidth: shown ? stack.implicitWidth + (compact ? 0 : 32) : 0
    implicitHeight: shown ? stack.implicitHeight + (compact ? 0 : 32) : 0

    CreditsPanelModel { id: pm; settings: panel.settings; meter: panel.meter; compact: panel.compact }

    Card {
        id: card
        visible: !panel.compact
        width: parent.width
        height: parent.height
    }
    Item {
        id: content
        x: panel.compact ? 0 : 16
        y: panel.compact ? 0 : 16
        width: panel.width - (panel.compact ? 0 : 32)
        height: stack.implicitHeight
        ColumnLayout {
            id: stack
            objectName: "creditsStack"
            width: parent.width
            spacing: 10
            PanelTitle {
                visible: !panel.compact
                title: "Остаток кредитов"
                icon: "gauge.with.needle"
                hint: "Gemini и OpenAI не сообщают остаток по ключу: задайте свой бюджет на месяц — приложение посчитает расход (перевод и озвучку) и покажет, сколько осталось. Цены примерные, точные — в кабинете сервиса."
            }
            Repeater {
                model: pm.rows
                delegate: Loader {
                    required property string modelData
                    Layout.fillWidth: true
                    sourceComponent: modelData === "elevenLabs" ? elevenRow : budgetRow
                    property string providerName: modelData
                }
            }
        }
    }
    Component {
        id: elevenRow
        ColumnLayout {
            spacing: 4
            RowLayout {
                visible: !pm.elevenHasQuota
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    text: "ElevenLabs"
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                }
                Item { Layout.fillWidth: true }
                Text {
                    textFormat: Text.PlainText
                    objectName: "elevenStatus"
                    Layout.maximumWidth: 220
                    text: pm.elevenStatus
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignRight
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption - 1
                }
            }
            CreditsBar {
                visible: pm.elevenHasQuota
                title: "ElevenLabs"
                fraction: pm.elevenLeft
                detail: pm.elevenDetail
            }
        }
    }
    Component {
        id: budgetRow
        BudgetRow {
            meter: panel.meter
            provider: parent ? parent.providerName : ""
            compact: panel.compact
        }
    }
}
