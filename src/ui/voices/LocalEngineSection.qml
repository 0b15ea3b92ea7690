import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The local voice engine's block of the voices tab: the introduction and the download chooser,
// the installer's progress, or the installed engine's status, "Модель и файлы" and the
// self-check with its rows. Everything it shows comes from the section's model.
ColumnLayout {
    id: section
    required property LocalEngineSectionModel model

    spacing: 8
    Layout.fillWidth: true
    Component.onCompleted: section.model.shown()

    function toneColor(tone) {
        return tone === "good" ? Qt.rgba(90 / 255, 240 / 255, 176 / 255, 1)
             : tone === "warning" ? Qt.rgba(1, 196 / 255, 106 / 255, 1)
             : tone === "fault" ? Qt.rgba(1, 138 / 255, 138 / 255, 1)
             : tone === "none" ? Qt.rgba(1, 1, 1, 0.4)
             : Qt.rgba(1, 1, 1, 0.6)
    }

    // --- Installing -------------------------------------------------------------------
    ColumnLayout {
        visible: section.model.form === "installing"
        Layout.fillWidth: true
        spacing: 6
        Text {
            objectName: "localInstallStep"
            text: section.model.installStep
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        ProgressBar {
            Layout.fillWidth: true
            from: 0
            to: 1
            value: section.model.installProgress
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("Можно свернуть окно — установка идёт в фоне.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            SoftButton {
                objectName: "localCancelInstall"
                text: L10n.tr("Отменить")
                fontSize: 11
                onClicked: section.model.cancelInstall()
            }
        }
    }

    // --- Installed ---------------------------------------------------------------------
    RowLayout {
        visible: section.model.form === "installed"
        Layout.fillWidth: true
        spacing: 8
        SymbolIcon {
            visible: section.model.statusIcon !== ""
            name: section.model.statusIcon
            color: section.toneColor(section.model.statusTone)
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
        }
        BusyIndicator {
            visible: section.model.statusIcon === ""
            running: visible
            implicitWidth: 14
            implicitHeight: 14
        }
        Text {
            objectName: "localStatus"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: section.model.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
        SoftButton {
            objectName: "localRestart"
            visible: section.model.restartShown
            text: L10n.tr("Перезапустить")
            fontSize: Theme.caption
            onClicked: section.model.restart()
        }
    }
    Loader {
        Layout.fillWidth: true
        active: section.model.form === "installed" && section.model.ruEngine !== null
        visible: active && item !== null && item.shown
        sourceComponent: RuEnginePicker { model: section.model.ruEngine }
    }
    MoreSection {
        objectName: "localFiles"
        headingName: "localFilesHeading"
        visible: section.model.form === "installed"
        title: "Модель и файлы"
        ChipSegment {
            visible: section.model.qualityShown
            Layout.fillWidth: true
            chipName: "localQuality"
            options: [{ value: "4bit", title: "Быстро" }, { value: "8bit", title: "Чище" }]
            selection: section.model.quality
            onSelected: value => section.model.setQuality(value)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("Без интернета · текст не покидает компьютер")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            SoftButton {
                objectName: "localMore"
                visible: section.model.moreButtonShown
                text: section.model.moreButtonTitle
                fontSize: 11
                onClicked: section.model.toggleMore()
            }
            SoftButton {
                objectName: "localFolder"
                text: L10n.tr("Папка")
                fontSize: 11
                onClicked: section.model.revealFolder()
            }
        }
        Loader {
            Layout.fillWidth: true
            active: section.model.showMore
            visible: active
            sourceComponent: chooser
        }
        // The self-check.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "localCheckHeader"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    text: section.model.checkHeader
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
                BusyIndicator {
                    visible: section.model.checking
                    running: visible
                    implicitWidth: 14
                    implicitHeight: 14
                }
                SoftButton {
                    objectName: "localCheck"
                    visible: !section.model.checking
                    text: L10n.tr("Проверить всё")
                    fontSize: 11
                    onClicked: section.model.runCheck()
                }
            }
            Repeater {
                model: section.model.checkRows
                RowLayout {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "localCheckRow." + index
                    Layout.fillWidth: true
                    spacing: 6
                    SymbolIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 11
                        Layout.preferredHeight: 11
                        name: row.modelData.icon
                        color: section.toneColor(row.modelData.tone)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            objectName: "localCheckTitle"
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "localCheckDetail"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            text: row.modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }

    // --- Not installed -------------------------------------------------------------------
    Text {
        visible: section.model.form === "notInstalled"
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        text: L10n.tr("Живые нейроголоса прямо на компьютере: русский (4 мужских и 4 женских) и украинский (16 мужских и 11 женских), плюс перевод RU→UA. Работает без интернета и бесплатно. Скачивается один раз и остаётся навсегда.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }
    Loader {
        Layout.fillWidth: true
        active: section.model.form === "notInstalled"
        visible: active
        sourceComponent: chooser
    }

    Component {
        id: chooser
        ColumnLayout {
            spacing: 6
            Repeater {
                model: section.model.options
                CheckBox {
                    id: option
                    required property var modelData
                    objectName: "localOption." + modelData.key
                    Layout.fillWidth: true
                    checked: modelData.checked
                    onToggled: section.model.toggleOption(modelData.key)
                    contentItem: ColumnLayout {
                        spacing: 1
                        Text {
                            Layout.leftMargin: option.indicator.width + 6
                            text: option.modelData.title
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                        }
                        Text {
                            Layout.leftMargin: option.indicator.width + 6
                            text: option.modelData.detail
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.5)
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
            SoftButton {
                objectName: "localDownload"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                enabled: section.model.downloadEnabled
                symbol: "arrow.down.circle.fill"
                text: section.model.downloadTitle
                fontSize: Theme.caption
                background: GlassSurface { radius: 16 }
                onClicked: section.model.download()
            }
            Text {
                visible: section.model.spaceNoteShown
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: L10n.tr("Для русской модели нужно ещё ~4,6 ГБ свободного места на время установки.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            Text {
                objectName: "localUnpinned"
                visible: section.model.unpinnedNote !== ""
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: section.model.unpinnedNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 196 / 255, 106 / 255, 1)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            Text {
                visible: section.model.installError !== ""
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: section.model.installError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 138 / 255, 138 / 255, 1)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
        }
    }
}
