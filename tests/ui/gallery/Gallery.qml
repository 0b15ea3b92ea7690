import QtQuick
import QtQuick.Layouts
import Tolveramin.Design

// Every component of the design system on one page, over the animated backdrop.
Item {
    id: page
    width: 1320
    height: 860
    property string shaderFolder: ""
    property var tintHex: 0xFFB38A
    readonly property alias backdrop: background.view
    readonly property alias stack: stack
    readonly property alias panelTitle: titled
    readonly property alias plainTitle: plain
    readonly property alias wordDiffAfter: diffAfter

    AnimatedBackground {
        id: background
        anchors.fill: parent
        tintHex: page.tintHex
        Component.onCompleted: if (page.shaderFolder !== "") view.shaderFolder = page.shaderFolder
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        FillLastStack {
            id: stack
            objectName: "stack"
            property bool cardFill: true
            Layout.preferredWidth: 380
            Layout.fillHeight: true
            spacing: 12

            Card {
                PanelTitle { title: "Источник"; icon: "gamecontroller.fill"; hint: "Окно игры, из которого читаются субтитры. Длинная подсказка переносится по словам, а не обрезается." ; id: titled }
                Text { text: "Цвета персонажей"; color: Theme.secondaryText; font.family: Theme.fontFamily; font.pixelSize: Theme.caption }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["Ann", "ann", "Lucia", "Тревор", "Anna", ""]
                        Rectangle {
                            width: 26; height: 26; radius: 13
                            color: DesignRules.tint(modelData, "female") || "transparent"
                            border.color: Qt.rgba(1, 1, 1, 0.3)
                        }
                    }
                }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["female", "male", "unknown"]
                        Rectangle { width: 26; height: 26; radius: 6; color: DesignRules.genderTint(modelData) }
                    }
                }
            }
            Card {
                PanelTitle { id: plain; title: "Кнопки"; icon: "slider.horizontal.3" }
                Row {
                    spacing: 10
                    GlassSurface { width: startButton.width; height: startButton.height; radius: 10
                        SoftButton { id: startButton; text: "Старт"; symbol: "play.fill"; padding: 10 } }
                    GlassSurface { width: stopButton.width; height: stopButton.height; radius: 10
                        SoftButton { id: stopButton; text: "Стоп"; symbol: "stop.fill"; padding: 10; enabled: false } }
                    SoftButton { symbol: "gearshape"; padding: 10 }
                }
            }
            Card {
                PanelTitle { title: "Правка слов"; icon: "wand.and.sparkles" }
                DiffWords {
                    Layout.fillWidth: true
                    color: Theme.text
                    pixelSize: Theme.body
                    words: DesignRules.wordDiff("Я не знаю, что за чертовшина тут пройсходит <b>&amp;", "Я не знаю, что за чертовщина тут происходит <b>&").before
                }
                DiffWords {
                    id: diffAfter
                    Layout.fillWidth: true
                    spoken: true
                    color: Theme.text
                    pixelSize: Theme.body
                    words: DesignRules.wordDiff("Я не знаю, что за чертовшина тут пройсходит <b>&amp;", "Я не знаю, что за чертовщина тут происходит <b>&").after
                }
            }
            Card {
                PanelTitle { title: "Последняя карточка"; icon: "rectangle.compress.vertical" }
                Text { text: "Занимает оставшуюся высоту"; color: Theme.secondaryText; font.family: Theme.fontFamily; font.pixelSize: Theme.caption }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            Card {
                PanelTitle { title: "Цветовые стили"; icon: "sparkles" }
                Grid {
                    columns: 6
                    spacing: 18
                    Repeater {
                        model: DesignRules.styleNames
                        Column {
                            spacing: 6
                            GradientTile { style: modelData; width: 72; height: 72; cornerRadius: 16; glowShadow: index % 2 === 0 }
                            Text { text: modelData; color: Theme.secondaryText; font.family: Theme.fontFamily; font.pixelSize: Theme.caption; anchors.horizontalCenter: parent.horizontalCenter }
                        }
                    }
                }
            }
            Card {
                PanelTitle { title: "Аватары и символы"; icon: "person.2.fill" }
                Row {
                    spacing: 10
                    Repeater {
                        model: ["abc", "Anna", "", "Джейсон", "Майкл"]
                        GradientArt { width: 40; height: 40; cornerRadius: 20; style: DesignRules.avatarStyle(modelData) }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: DesignRules.symbols
                        SymbolIcon { name: modelData; width: 18; height: 18; color: Theme.text }
                    }
                }
            }
            Row {
                spacing: 12
                Repeater {
                    model: [Theme.good, Theme.warning, Theme.fault, Theme.removed, Theme.chosen]
                    Rectangle { width: 48; height: 18; radius: 9; color: modelData }
                }
            }
        }
    }
}
