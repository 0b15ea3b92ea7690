import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design

// The window "about": the program's name and version over three pages (what the program is,
// the libraries, voices, fonts and icons it is built on with their licences, and what it does
// with the user's data). A fixed 580 × 620; it opens on the first page every time it is made.
ApplicationWindow {
    id: window

    required property QtObject app
    required property QtObject about
    property string page: "О программе"

    objectName: "about"
    title: L10n.tr("О программе TOLVERAMIN")
    width: 580
    height: 620
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "#23202b"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            spacing: 14
            Image {
                objectName: "aboutIcon"
                source: "qrc:/tolveramin/icons/tolveramin.svg"
                sourceSize: Qt.size(128, 128)
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            ColumnLayout {
                spacing: 3
                Text {
                    textFormat: Text.PlainText
                    text: "TOLVERAMIN"
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                }
                Text {
                    objectName: "aboutVersion"
                    textFormat: Text.PlainText
                    text: L10n.tr("Версия") + " " + window.about.version
                    color: Theme.secondaryText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.callout
                }
                Text {
                    textFormat: Text.PlainText
                    text: L10n.tr("Озвучка субтитров игр и видео на русском и украинском")
                    color: Theme.secondaryText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.callout
                }
            }
            Item { Layout.fillWidth: true }
        }

        ChipSegment {
            Layout.fillWidth: true
            chipName: "page"
            options: window.about.pages
            selection: window.page
            onSelected: value => window.page = value
        }

        ScrollView {
            id: scroll
            objectName: "aboutScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Loader {
                width: scroll.availableWidth - 6
                sourceComponent: window.page === "Лицензии" ? licensesPage
                               : window.page === "Конфиденциальность" ? privacyPage : aboutPage
            }
        }
    }

    component Para: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.body
    }

    component FolderButton: SoftButton {
        symbol: "folder"
        implicitHeight: 28
        leftPadding: 12
        rightPadding: 12
        fontSize: Theme.callout
    }

    Component {
        id: aboutPage
        ColumnLayout {
            objectName: "aboutPage"
            spacing: 12
            Para { text: L10n.tr("TOLVERAMIN читает субтитры игры или видео, переводит их и озвучивает голосами — локально на этом компьютере или через облачный сервис по вашему ключу.") }
            Para { text: L10n.tr("Украинские голоса созданы синтетически по описанию и не копируют голоса реальных людей.") }
            Para {
                text: L10n.tr("TOLVERAMIN не связан с разработчиками игр, стриминговых сервисов и облачных провайдеров. Названия игр и сервисов принадлежат их владельцам.")
                color: Theme.secondaryText
                font.pixelSize: Theme.callout
            }
        }
    }

    Component {
        id: licensesPage
        ColumnLayout {
            objectName: "licensesPage"
            spacing: 12
            Para {
                text: L10n.tr("Программа построена на открытых библиотеках, шрифтах и значках. Библиотеки ставятся пакетами системы вместе со своими лицензиями (в /usr/share/doc); необязательный набор голосов скачивается с официальных страниц вместе со своими лицензиями.")
                color: Theme.secondaryText
                font.pixelSize: Theme.callout
            }
            Repeater {
                model: window.about.components
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.name
                                color: "#B48AF8"
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.callout
                                font.weight: Font.DemiBold
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: Qt.openUrlExternally(modelData.url)
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                text: modelData.credit
                                color: Theme.secondaryText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption
                            }
                        }
                        Item { Layout.minimumWidth: 8 }
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: licence.implicitWidth + 16
                            implicitHeight: licence.implicitHeight + 6
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.08)
                            Text {
                                id: licence
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: modelData.license
                                color: Theme.text
                                font.family: "DejaVu Sans Mono"
                                font.pixelSize: Theme.caption
                                font.weight: Font.Medium
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.4 * 0.3) }
                }
            }
            Para {
                text: L10n.tr("Облачные сервисы (Google Gemini, ElevenLabs, OpenAI, Microsoft Azure, Cartesia, MiniMax, MyMemory) работают по их собственным условиям использования.")
                color: Theme.secondaryText
                font.pixelSize: Theme.callout
            }
            RowLayout {
                FolderButton {
                    objectName: "packagesFolder"
                    text: L10n.tr("Все установленные библиотеки")
                    enabled: window.about.packagesExist()
                    onClicked: window.about.openPackagesFolder()
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    Component {
        id: privacyPage
        ColumnLayout {
            objectName: "privacyPage"
            spacing: 14
            Repeater {
                model: window.about.privacy
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    Item {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 18
                        Layout.alignment: Qt.AlignTop
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: modelData.icon
                            color: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Text {
                            textFormat: Text.PlainText
                            text: modelData.title
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.callout
                            font.weight: Font.DemiBold
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            text: modelData.text
                            color: Theme.secondaryText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.callout
                        }
                    }
                }
            }
            RowLayout {
                FolderButton {
                    objectName: "dataFolder"
                    text: L10n.tr("Открыть папку данных")
                    onClicked: window.about.openDataFolder()
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
