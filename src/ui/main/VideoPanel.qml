import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The video panel: for now its browser-extension row, which says whether captions arrive
// from the extension and shows how to install it.
Card {
    id: panel
    required property QtObject captions
    property string title: ""

    spacing: 10

    PanelTitle { title: panel.title; icon: "play.rectangle.fill" }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon { name: "puzzlepiece.extension"; width: 12; height: 12 }
            Text {
                text: L10n.tr("YouTube в браузере")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Row {
                id: arriving
                objectName: "captionsArriving"
                spacing: 4
                property date now: new Date()
                visible: panel.captions.lastAt !== undefined && panel.captions.lastAt !== null
                         && panel.captions.arrivingAt(now)
                Timer {
                    interval: 5000
                    repeat: true
                    running: true
                    onTriggered: arriving.now = new Date()
                }
                // Redrawn at once when a caption comes, not only at the next tick.
                Connections {
                    target: panel.captions
                    function onLastAtChanged() { arriving.now = new Date() }
                }
                SymbolIcon { name: "checkmark.circle.fill"; width: 11; height: 11; color: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 1) }
                Text {
                    text: "субтитры приходят"
                    color: Qt.rgba(127 / 255, 227 / 255, 176 / 255, 1)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption - 1
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Расширение для Chrome, Chromium, Edge или Brave передаёт субтитры YouTube точным текстом — без чтения экрана, быстрее и без нагрузки на компьютер.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
            wrapMode: Text.Wrap
        }
        MoreSection {
            title: "Как установить"
            spacing: 6
            SoftButton {
                objectName: "revealExtension"
                symbol: "folder"
                text: L10n.tr("Показать папку расширения")
                fontSize: Theme.caption
                onClicked: panel.captions.revealExtension()
            }
            Text {
                Layout.fillWidth: true
                visible: panel.captions.revealProblem !== ""
                text: panel.captions.revealProblem
                color: Qt.rgba(1, 0.55, 0.5, 1)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                wrapMode: Text.Wrap
            }
            Repeater {
                model: [
                    L10n.tr("1. В браузере откройте адрес **chrome://extensions** и включите **«Режим разработчика»**."),
                    L10n.tr("2. Нажмите **«Загрузить распакованное»** и выберите папку **«Browser Extension»** (её покажет кнопка выше)."),
                    L10n.tr("3. Откройте видео на YouTube, выберите окно браузера здесь и нажмите **«Начать»**. Субтитры YouTube включатся сами."),
                    L10n.tr("4. Значок TOLVERAMIN на панели браузера: **озвучка**, **двойные субтитры** (оригинал и перевод в плеере, слово — по щелчку) и пауза после каждой фразы. Для двойных субтитров «Начать» не нужно — достаточно открытой программы."),
                    L10n.tr("После обновления программы нажмите кнопку выше ещё раз и ⟳ у расширения на странице chrome://extensions."),
                    L10n.tr("Firefox пока не поддерживается: расширение сделано для браузеров на основе Chromium.")
                ]
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                        textFormat: Text.StyledText
                    text: modelData.replace(/\*\*(.+?)\*\*/g, "<b>$1</b>")
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
