import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Onboarding

// The first-run wizard: header, stepper, the current step's card and the navigation row, over
// the wizard's model. The pages read and write the reader and the voice settings directly.
Popup {
    id: wizard
    required property QtObject model
    required property QtObject reader
    required property QtObject settings
    property QtObject clients: null

    objectName: "onboarding"
    anchors.centerIn: parent
    width: 780
    height: 620
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 20
    onAboutToShow: model.begin()
    background: Rectangle {
        radius: 16
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(28 / 255, 25 / 255, 38 / 255, 1) }
            GradientStop { position: 1; color: Qt.rgba(18 / 255, 16 / 255, 25 / 255, 1) }
        }
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }

    Connections {
        target: wizard.reader
        function onHasScreenAccessChanged() { wizard.model.refresh() }
        function onSelectedSourceChanged() { wizard.model.refresh() }
        function onPreviewChanged() { wizard.model.refresh() }
    }
    Connections {
        target: wizard.settings
        function onDubLanguageChanged() { wizard.model.refresh() }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.body
        wrapMode: Text.WordWrap
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            SymbolIcon { name: "sparkles"; width: 18; height: 18 }
            // The wizard's own name, shown as written.
            Caption { text: "Настройка за минуту"; font.pixelSize: Theme.title; font.bold: true }
            Item { Layout.fillWidth: true }
            SoftButton {
                objectName: "onboardingClose"
                symbol: "xmark"
                implicitWidth: 30
                implicitHeight: 30
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr("Закрыть инструкцию")
                onClicked: wizard.model.finish()
            }
        }

        GlassSurface {
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 20
            RowLayout {
                anchors.fill: parent
                anchors.margins: 3
                spacing: 2
                Repeater {
                    model: wizard.model.steps
                    delegate: SoftButton {
                        required property var modelData
                        readonly property bool current: modelData.step === wizard.model.step
                        objectName: "onboardingStep-" + modelData.step
                        Layout.fillWidth: true
                        implicitHeight: 34
                        focusPolicy: Qt.NoFocus
                        onClicked: wizard.model.goTo(modelData.step)
                        background: Rectangle {
                            radius: height / 2
                            color: parent.current ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
                            border.color: parent.current ? Qt.rgba(1, 1, 1, 0.28) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 7
                            Item { Layout.fillWidth: true }
                            Rectangle {
                                implicitWidth: 20
                                implicitHeight: 20
                                radius: 10
                                color: current ? "white" : Qt.rgba(1, 1, 1, 0.12)
                                SymbolIcon {
                                    anchors.centerIn: parent
                                    width: 10; height: 10
                                    visible: modelData.done
                                    name: "checkmark"
                                    color: current ? "black" : Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1)
                                }
                                Text {
                                    anchors.centerIn: parent
                                    visible: !modelData.done
                                    textFormat: Text.PlainText
                                    text: L10n.tr(modelData.number)
                                    color: current ? "black" : "white"
                                    font.pixelSize: 10
                                    font.bold: true
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: L10n.tr(modelData.label)
                                color: Qt.rgba(1, 1, 1, current ? 1 : 0.6)
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.weight: current ? Font.DemiBold : Font.Medium
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }
            }
        }

        Card {
            fill: true
            spacing: 14
            RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.10)
                    border.color: Qt.rgba(1, 1, 1, 0.15)
                    SymbolIcon { anchors.centerIn: parent; width: 18; height: 18; name: wizard.model.symbol }
                }
                ColumnLayout {
                    spacing: 2
                    Caption {
                        objectName: "onboardingCounter"
                        text: wizard.model.counter
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.pixelSize: Theme.caption
                    }
                    Caption {
                        objectName: "onboardingHeading"
                        text: L10n.tr(wizard.model.heading)
                        font.pixelSize: Theme.title
                        font.bold: true
                    }
                }
            }
            OnboardingPages {
                Layout.fillWidth: true
                step: wizard.model.step
                model: wizard.model
                reader: wizard.reader
                settings: wizard.settings
                clients: wizard.clients
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SoftButton {
                objectName: "onboardingSkip"
                // Shown as written.
                text: "Пропустить"
                textColor: Qt.rgba(1, 1, 1, 0.55)
                fontSize: Theme.caption
                onClicked: wizard.model.finish()
            }
            Item { Layout.fillWidth: true }
            PillButton {
                objectName: "onboardingBack"
                visible: wizard.model.canGoBack
                symbol: "chevron.left"
                title: "Назад"
                onClicked: wizard.model.back()
            }
            PillButton {
                objectName: wizard.model.isLast ? "onboardingDone" : "onboardingNext"
                primary: true
                symbol: wizard.model.isLast ? "checkmark" : "chevron.right"
                title: wizard.model.isLast ? "Готово" : "Далее"
                onClicked: wizard.model.isLast ? wizard.model.finish() : wizard.model.next()
            }
        }
    }
    // The one forward action is the default: Return presses it.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: wizard.opened
        onActivated: wizard.model.isLast ? wizard.model.finish() : wizard.model.next()
    }
}
