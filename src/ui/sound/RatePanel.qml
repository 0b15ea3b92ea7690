import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Sound

// The speed-up of the dub with its read-out, and the fitting of lines into the time of the
// game's own phrase. Layout and bindings only: the rules are in RatePanelModel.
Card {
    id: panel
    required property RatePanelModel model

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        PanelTitle {
            title: "Скорость речи"
            icon: "gauge.with.dots.needle.50percent"
            hint: "0 % — обычный темп, без ускорения. 100 % — втрое быстрее. Высота голоса не меняется. Если перевод не успевает за фразой, голос дополнительно ускоряется сам."
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "rateReadout"
            text: panel.model.readout
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SymbolIcon { name: "tortoise.fill"; width: 12; height: 12; color: Qt.rgba(1, 1, 1, 0.6) }
        Slider {
            objectName: "rateSlider"
            Layout.fillWidth: true
            from: 0
            to: 1
            stepSize: 0.05
            snapMode: Slider.SnapAlways
            value: panel.model.speedUp
            focusPolicy: Qt.NoFocus
            palette.highlight: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)
            onMoved: panel.model.speedUp = value
        }
        SymbolIcon { name: "hare.fill"; width: 12; height: 12; color: Qt.rgba(1, 1, 1, 0.6) }
    }
    Text {
        text: L10n.tr("Ускорение озвучки")
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.10) }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: L10n.tr("Укладка под время")
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.callout
            }
            Text {
                Layout.fillWidth: true
                text: L10n.tr("Как в студии дубляжа: если реплика не успевает за оригиналом, ИИ сокращает её без потери смысла. Работает и без интернета.")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.55)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption - 1
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: "dubFit"
            checked: panel.model.dubFit
            focusPolicy: Qt.NoFocus
            scale: 0.75
            palette.highlight: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)
            onToggled: panel.model.dubFit = checked
        }
    }
}
