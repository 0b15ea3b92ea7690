import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Voices

// The sheet "Как подключить API-ключ": why keys are needed, then for the provider chosen in
// the segments its price, numbered steps, notes and links. The key button closes the sheet;
// the model opens that provider's key sheet once this one has gone.
Popup {
    id: sheet
    required property KeyGuideSheetModel guide

    objectName: "keyGuideSheet"
    anchors.centerIn: parent
    width: 580
    height: 680
    modal: true
    padding: 22
    onAboutToShow: guide.start()
    background: Rectangle { radius: 14; color: "#1d1b26"; border.color: Qt.rgba(1, 1, 1, 0.14) }

    Connections {
        target: sheet.guide
        function onCloseRequested() { sheet.close() }
    }
    Shortcut {
        enabled: sheet.visible
        sequences: ["Return", "Enter"]
        onActivated: sheet.close()
    }

    component GuideText: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.callout
    }
    component Marked: RowLayout {
        property string symbol: ""
        property string text: ""
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon {
            name: parent.symbol
            Layout.preferredWidth: Theme.callout
            Layout.preferredHeight: Theme.callout
            Layout.alignment: Qt.AlignTop
            color: Theme.secondaryText
        }
        GuideText { text: parent.text }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon { name: "key.horizontal.fill"; width: 20; height: 20; color: Theme.chosen }
            Text {
                textFormat: Text.PlainText
                text: L10n.tr("Как подключить API-ключ")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.title + 3
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "keyGuideDone"
                text: L10n.tr("Готово")
                onClicked: sheet.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: general.implicitHeight + 24
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.06)
            ColumnLayout {
                id: general
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    text: L10n.tr("Зачем нужны ключи")
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.body
                    font.weight: Font.DemiBold
                }
                GuideText {
                    text: L10n.tr("Без ключа озвучка тоже работает — «Локальная», бесплатно и без интернета. Ключ нужен, только если хочешь облачные голоса: они звучат живее и эмоциональнее, у них больше разных голосов для героев и прохожих, они не грузят компьютер — его ресурсы остаются игре.")
                }
                GuideText {
                    text: L10n.tr("API-ключ — это «пароль для программ»: по нему сервис узнаёт твой аккаунт и считает, сколько символов озвучено. Один ключ — один сервис.")
                }
                Marked {
                    symbol: "lock.fill"
                    text: L10n.tr("Ключ хранится в связке ключей рабочего стола (Secret Service) и отправляется только в свой сервис.")
                }
                Marked {
                    symbol: "exclamationmark.shield.fill"
                    text: L10n.tr("Никому не показывай ключ. Если он утёк — удали его на сайте сервиса и создай новый.")
                }
                Marked {
                    symbol: "creditcard.fill"
                    text: L10n.tr("Каждый сервис платит за символы отдельно; «Локальная» озвучка — бесплатно и без ключа.")
                }
            }
        }

        // The provider picker: one segment per cloud provider, the chosen one drawn light (as
        // the panels' segmented controls), so that it shows on the dark sheet. A long name
        // shrinks to fit its segment.
        Row {
            Layout.fillWidth: true
            spacing: 4
            Accessible.name: L10n.tr("Сервис")
            Repeater {
                id: segments
                model: sheet.guide.segments
                delegate: Button {
                    id: segment
                    required property string modelData
                    required property int index
                    objectName: "keyGuideSegment" + index
                    width: (parent.width - 4 * (segments.count - 1)) / Math.max(1, segments.count)
                    height: 28
                    padding: 0
                    leftPadding: 6
                    rightPadding: 6
                    text: modelData
                    checkable: true
                    checked: sheet.guide.index === index
                    onClicked: sheet.guide.index = index
                    contentItem: Text {
                        text: segment.modelData
                        textFormat: Text.PlainText
                        color: segment.checked ? "black" : Qt.rgba(1, 1, 1, 0.8)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                        font.weight: segment.checked ? Font.DemiBold : Font.Normal
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.floor(Theme.caption * 0.75)
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: segment.checked ? "white" : Qt.rgba(1, 1, 1, segment.hovered ? 0.14 : 0.08)
                    }
                }
            }
        }

        Flickable {
            objectName: "keyGuideBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            ColumnLayout {
                id: body
                width: parent.width - 10
                spacing: 14
                // The badge and the price beside it; a long price wraps under itself.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        objectName: "keyGuideBadge"
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: badge.implicitWidth + 16
                        implicitHeight: badge.implicitHeight + 6
                        radius: height / 2
                        color: sheet.guide.free ? Qt.rgba(0.2, 0.78, 0.35, 0.2) : Qt.rgba(1, 0.6, 0, 0.2)
                        Text {
                            id: badge
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: sheet.guide.badge
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                        }
                    }
                    Text {
                        objectName: "keyGuidePrice"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        wrapMode: Text.Wrap
                        text: sheet.guide.price
                        color: Theme.secondaryText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption
                    }
                }
                Repeater {
                    model: sheet.guide.steps
                    delegate: RowLayout {
                        required property string modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            Layout.alignment: Qt.AlignTop
                            radius: 12
                            color: Qt.rgba(0.35, 0.94, 0.69, 0.2)
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: index + 1
                                color: Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.callout
                                font.bold: true
                            }
                        }
                        Text {
                            objectName: "keyGuideStep" + index
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: modelData
                            wrapMode: Text.Wrap
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.callout
                        }
                    }
                }
                ColumnLayout {
                    visible: sheet.guide.notes.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 4
                    Repeater {
                        model: sheet.guide.notes
                        delegate: Marked {
                            required property string modelData
                            required property int index
                            objectName: "keyGuideNote" + index
                            symbol: "lightbulb"
                            text: modelData
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SoftButton {
                symbol: "safari"
                text: sheet.guide.siteLabel
                textColor: Theme.chosen
                fontSize: Theme.callout
                onClicked: Qt.openUrlExternally(sheet.guide.siteUrl)
            }
            SoftButton {
                visible: sheet.guide.topUpUrl.toString() !== ""
                symbol: "creditcard"
                text: L10n.tr("Пополнить баланс")
                textColor: Theme.chosen
                fontSize: Theme.callout
                onClicked: Qt.openUrlExternally(sheet.guide.topUpUrl)
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "keyGuideAddKey"
                icon.source: ""
                text: sheet.guide.keyButtonText
                font.pixelSize: Theme.body + 1
                highlighted: true
                onClicked: sheet.guide.requestKey()
            }
        }
    }
}
