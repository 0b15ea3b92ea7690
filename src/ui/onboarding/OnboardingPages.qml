import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The wizard's four pages: screen access, the game window, the dubbing language and the
// subtitle zone. Each reads and writes the reader and the voice settings directly.
StackLayout {
    id: pages
    property int step: 0
    required property QtObject reader
    required property QtObject settings
    required property QtObject model

    currentIndex: step

    component Line: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.body
    }
    // One line saying whether the page's goal is met.
    component Status: RowLayout {
        property bool ok: false
        property string text: ""
        spacing: 8
        SymbolIcon {
            width: 14; height: 14
            name: parent.ok ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
            color: parent.ok ? Theme.good : Theme.warning
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: L10n.tr(parent.text)
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body
        }
    }

    // Screen access: on X11 and XWayland capture needs no permission; a Wayland-only session
    // cannot capture other windows.
    ColumnLayout {
        objectName: "onboardingAccessPage"
        spacing: 10
        Line { text: L10n.tr("Чтобы читать субтитры, программе нужен снимок окна игры. На X11 и XWayland разрешение не требуется; в сеансе только Wayland окна других программ снять нельзя.") }
        Status {
            ok: pages.reader.hasScreenAccess
            text: ok ? "Доступ к экрану есть" : "Нет доступа к экрану"
        }
        SoftButton {
            objectName: "onboardingCheckAccess"
            symbol: "arrow.clockwise"
            text: L10n.tr("Проверить снова")
            onClicked: pages.reader.checkScreenAccess()
        }
        Item { Layout.fillHeight: true }
    }

    // The game window.
    ColumnLayout {
        objectName: "onboardingSourcePage"
        spacing: 10
        Line { text: L10n.tr("Выберите окно игры или программы, в которой идут субтитры.") }
        Status {
            ok: pages.reader.selectedSource.windowID !== undefined && pages.reader.selectedSource.windowID !== 0
            text: ok ? "Окно выбрано" : "Окно не выбрано"
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 220
            clip: true
            ColumnLayout {
                width: parent.width
                spacing: 4
                Repeater {
                    model: pages.reader.sources
                    delegate: SoftButton {
                        required property var modelData
                        objectName: "onboardingSource-" + modelData.id
                        Layout.fillWidth: true
                        text: L10n.tr(modelData.label)
                        checked: modelData.id === pages.reader.selectedSourceID
                        onClicked: {
                            pages.reader.selectedSourceID = modelData.id
                            pages.reader.capturePreview()
                        }
                    }
                }
            }
        }
        SoftButton {
            symbol: "arrow.clockwise"
            text: L10n.tr("Обновить список")
            onClicked: pages.reader.refreshSources()
        }
        Item { Layout.fillHeight: true }
    }

    // The dubbing language.
    ColumnLayout {
        objectName: "onboardingLanguagePage"
        spacing: 10
        Line { text: L10n.tr("На этом языке герои будут говорить.") }
        ChipSegment {
            Layout.fillWidth: true
            chipName: "onboardingLanguage"
            options: [{ value: "russian", title: "Русский" }, { value: "ukrainian", title: "Украинский" },
                      { value: "spanish", title: "Испанский" }, { value: "portuguese", title: "Португальский" }]
            selection: pages.model.language
            onSelected: value => pages.model.language = value
        }
        Item { Layout.fillHeight: true }
    }

    // The subtitle zone, as fractions of the picture.
    ColumnLayout {
        objectName: "onboardingZonePage"
        spacing: 8
        Line { text: L10n.tr("Передвиньте рамку так, чтобы в неё попадали субтитры.") }
        Repeater {
            model: [{ key: "subtitleTop", title: "Верх" }, { key: "subtitleBottom", title: "Низ" },
                    { key: "subtitleWidth", title: "Ширина" }, { key: "subtitleCenter", title: "Центр" }]
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Text {
                    Layout.preferredWidth: 90
                    textFormat: Text.PlainText
                    text: L10n.tr(modelData.title)
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.body
                }
                Slider {
                    objectName: "onboardingZone-" + modelData.key
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: pages.settings[modelData.key]
                    onMoved: pages.settings[modelData.key] = value
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
