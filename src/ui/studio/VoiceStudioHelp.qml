import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The voice studio's help: six numbered steps and what to know. No state, no actions.
Popup {
    id: help
    objectName: "voiceStudioHelp"
    width: 360
    padding: 18
    // Kept inside the window: the card stands at the bottom of the side column.
    margins: 10
    background: Rectangle { radius: 12; color: Qt.rgba(22 / 255, 20 / 255, 30 / 255, 1) }

    readonly property var steps: [
        { symbol: "character.cursor.ibeam", title: "Название", text: "Как голос будет подписан в списках, например «Голос капитана»." },
        { symbol: "person.fill", title: "Пол и возраст", text: "Задают основу: молодой звонкий парень или пожилой мужчина звучат совсем по-разному." },
        { symbol: "slider.horizontal.3", title: "Черты", text: "Можно отметить несколько: хриплый, властный, усталый… Чем точнее набор — тем ближе результат." },
        { symbol: "text.bubble", title: "Подробнее", text: "Своими словами: манера, эмоция, акцент. Текст сам переводится на английский — так модель понимает лучше." },
        { symbol: "sparkles", title: "Создать голос", text: "10–20 секунд — и голос сам скажет пробную фразу. Озвучка в это время ждёт." },
        { symbol: "person.crop.circle.badge.checkmark", title: "Дать герою", text: "Выберите героя из списка — он будет говорить этим голосом. Сами по себе такие голоса героям не раздаются." }
    ]

    ColumnLayout {
        width: help.availableWidth
        spacing: 12
        Row {
            spacing: 6
            SymbolIcon { name: "wand.and.sparkles"; width: 15; height: 15; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: L10n.tr("Как это работает")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
        Repeater {
            model: help.steps
            RowLayout {
                id: step
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    width: 20
                    height: 20
                    radius: 10
                    color: "white"
                    Text {
                        anchors.centerIn: parent
                        text: L10n.tr(String(step.index + 1))
                        textFormat: Text.PlainText
                        color: "black"
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.Bold
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Row {
                        spacing: 5
                        SymbolIcon { name: step.modelData.symbol; width: 13; height: 13; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: L10n.tr(step.modelData.title)
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.callout
                            font.weight: Font.DemiBold
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 0
                        text: L10n.tr(step.modelData.text)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.4 * 0.25) }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: L10n.tr("Важно знать")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("• Голос выдуманный, по описанию — это не копия реального человека.\n• Только для русской озвучки и локальных голосов (без интернета).\n• Каждый раз получается немного другой голос — не понравился, создайте ещё раз.\n• Удалили голос — герои с ним снова получат голос автоматически.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
            }
        }
    }
}
