import QtQuick
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// The game tab's small card of game profiles: the bar on the same library, and what a game
// keeps of its own.
Card {
    id: card
    required property HeroProfileBarModel model
    spacing: 6

    HeroProfileBar { model: card.model }
    Text {
        Layout.fillWidth: true
        text: L10n.tr("У каждой игры свои герои, словарь, зона субтитров, язык и приглушение. Игра на этом компьютере выбирается сама по своему окну.")
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.5)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }
}
