import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Characters

// The characters of the current game: the profiles bar, one card per character in the
// library's order (or a note while there is none), and the switches for voices made to match
// the game's own. Layout and bindings only: the rules are in CharactersPanelModel.
Card {
    id: panel
    required property CharactersPanelModel model
    required property HeroProfileBarModel bar

    spacing: 12
    Component.onCompleted: model.shown = true
    Component.onDestruction: model.shown = false

    RowLayout {
        Layout.fillWidth: true
        PanelTitle {
            title: "Персонажи"
            icon: "person.2.fill"
            hint: "Пол и голос подбираются сами. Если ошиблось — нажми ♀ или ♂ или выбери другой голос. Эмоции — сами, по концу фразы."
        }
        Item { Layout.fillWidth: true }
        GlassSurface {
            radius: 10
            implicitWidth: count.implicitWidth + 16
            implicitHeight: count.implicitHeight + 6
            Text {
                id: count
                objectName: "charactersCount"
                anchors.centerIn: parent
                text: panel.model.countText
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
            }
        }
    }
    HeroProfileBar { model: panel.bar }
    Text {
        objectName: "charactersFileProblem"
        visible: text !== ""
        Layout.fillWidth: true
        text: panel.model.fileProblem
        textFormat: Text.PlainText
        color: Qt.rgba(1, 154 / 255, 154 / 255, 1)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        wrapMode: Text.Wrap
    }
    ColumnLayout {
        visible: panel.model.cards.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 8
        opacity: 0.6
        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "person.crop.circle.badge.questionmark"
            width: 26
            height: 26
            color: "white"
        }
        Text {
            objectName: "charactersEmpty"
            Layout.fillWidth: true
            text: L10n.tr("Персонажи появятся по ходу игры — как только их имя покажется в субтитрах. Каждый получит свой голос.")
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
    Repeater {
        model: panel.model.cards
        delegate: CharacterCard {
            required property var modelData
            card: modelData
            model: panel.model
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.1) }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            Layout.fillWidth: true
            text: L10n.tr("Голос под оригинал новым героям")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            wrapMode: Text.Wrap
        }
        Hint {
            text: "После 5 реплик героя приложение слушает высоту и манеру оригинала и подбирает похожий по типу голос (не копию актёра). Он закрепляется за героем навсегда; поменять можно только вручную здесь, в «Героях». Голоса героев из прошлых сессий остаются как есть и тоже закрепляются."
        }
        Switch {
            objectName: "autoDesignVoices"
            checked: panel.model.autoDesignVoices
            focusPolicy: Qt.NoFocus
            scale: 0.75
            onToggled: panel.model.autoDesignVoices = checked
        }
    }
    RowLayout {
        visible: panel.model.autoDesignVoices
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: L10n.tr("RU")
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.caption - 2
            font.weight: Font.Black
        }
        ChipSegment {
            Layout.fillWidth: true
            chipName: "heroVoiceCreate"
            options: [{ value: true, title: "Создать новый" }, { value: false, title: "Из библиотеки" }]
            selection: panel.model.heroVoiceCreate
            onSelected: value => panel.model.heroVoiceCreate = value
        }
    }
    Text {
        objectName: "heroVoiceSource"
        visible: panel.model.autoDesignVoices
        Layout.fillWidth: true
        text: panel.model.sourceExplanation
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.5)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 2
        wrapMode: Text.Wrap
    }
}
