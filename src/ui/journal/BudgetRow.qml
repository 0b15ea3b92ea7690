import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Journal

// The block of one provider whose balance the program estimates: the month's spending (a bar
// against the budget when there is one), the trial line, today's free requests, and, unless
// compact, the budget buttons and the setup form of trial and daily limits.
ColumnLayout {
    id: row
    required property QtObject meter
    required property string provider
    property bool compact: false

    property bool showSettings: false
    property bool editing: false
    property bool setup: false
    property bool trialOn: false
    property string trialEnd: ""
    property string trialCredit: "300"
    property string setupError: ""

    readonly property color violet: Qt.rgba(180 / 255, 138 / 255, 248 / 255, 1)

    spacing: 8
    Layout.fillWidth: true

    BudgetRowModel { id: rm; meter: row.meter; provider: row.provider }
    Component.onCompleted: row.trialEnd = rm.initialTrialEnd()

    function saveBudget() {
        rm.saveBudget(budgetField.text)
        row.editing = false
    }
    function openSetup() {
        const form = rm.openSetup()
        row.trialOn = form.trialOn
        if (form.trialEnd !== undefined) row.trialEnd = form.trialEnd
        if (form.trialCredit !== undefined) row.trialCredit = form.trialCredit
        limitTextField.text = form.limitText
        limitVoiceField.text = form.limitVoice
        row.setupError = ""
        row.setup = true
    }
    function saveSetup() {
        row.setupError = rm.saveSetup(row.trialOn, row.trialEnd, row.trialCredit, limitTextField.text, limitVoiceField.text)
        if (row.setupError === "") row.setup = false
    }

    // Summary.
    CreditsBar {
        visible: rm.hasBudget
        title: rm.title
        fraction: rm.budgetLeft
        detail: rm.budgetDetail
    }
    RowLayout {
        Layout.fillWidth: true
        visible: !rm.hasBudget
        Text {
            textFormat: Text.PlainText
            text: rm.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            objectName: "spentText"
            text: rm.spentText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
        }
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        visible: !rm.hasBudget
        text: rm.usageLine
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
    }

    // Trial.
    Row {
        visible: rm.trialKind === "ended" || rm.trialKind === "days"
        spacing: 5
        readonly property color tint: rm.trialKind === "ended" ? Qt.rgba(1, 107 / 255, 107 / 255, 1)
                                    : rm.trialSoon ? Qt.rgba(1, 196 / 255, 106 / 255, 1) : Qt.rgba(1, 1, 1, 0.8)
        SymbolIcon {
            name: rm.trialKind === "ended" ? "exclamationmark.triangle.fill" : "calendar"
            width: Theme.caption
            height: width
            color: parent.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: rm.trialText
            color: parent.tint
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    CreditsBar {
        visible: rm.trialKind === "bar"
        title: L10n.tr("Пробный период")
        fraction: rm.trialLeft
        detail: rm.trialDetail
    }

    // Today's free requests.
    Repeater {
        model: rm.dailyBars
        delegate: CreditsBar {
            required property var modelData
            title: modelData.title
            fraction: modelData.left
            detail: modelData.detail
        }
    }

    // Controls.
    Text {
        textFormat: Text.PlainText
        objectName: "budgetLink"
        visible: !row.compact && !row.setup && !row.showSettings && !row.editing
        text: L10n.tr("Бюджет и лимиты…")
        color: row.violet
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption - 1
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            hoverEnabled: true
            ToolTip.visible: containsMouse
            ToolTip.text: L10n.tr("Свой бюджет на месяц, пробный период и дневной лимит бесплатного тарифа")
            onClicked: row.showSettings = true
        }
    }
    RowLayout {
        visible: !row.compact && !row.setup && (row.showSettings || row.editing)
        spacing: 12
        Text {
            textFormat: Text.PlainText
            visible: row.editing
            text: L10n.tr("Бюджет в месяц, $")
            color: row.violet
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption - 1
        }
        TextField {
            id: budgetField
            objectName: "budgetField"
            visible: row.editing
            Layout.preferredWidth: 60
            placeholderText: "5"
            font.pixelSize: Theme.caption
            onAccepted: row.saveBudget()
        }
        SoftButton {
            visible: row.editing
            text: L10n.tr("Готово")
            fontSize: Theme.caption
            onClicked: row.saveBudget()
        }
        SoftButton {
            objectName: "budgetButton"
            visible: !row.editing
            text: rm.budgetButtonText
            fontSize: Theme.caption - 1
            textColor: row.violet
            onClicked: {
                budgetField.text = rm.budgetFieldText()
                row.editing = true
            }
        }
        SoftButton {
            objectName: "setupButton"
            visible: !row.editing
            text: L10n.tr("Бесплатный период")
            fontSize: Theme.caption - 1
            textColor: row.violet
            onClicked: row.openSetup()
        }
    }
    GlassSurface {
        visible: !row.compact && row.setup
        radius: 12
        Layout.fillWidth: true
        implicitHeight: form.implicitHeight + 16
        ColumnLayout {
            id: form
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 8
            RowLayout {
                spacing: 6
                Switch {
                    objectName: "trialSwitch"
                    checked: row.trialOn
                    focusPolicy: Qt.NoFocus
                    scale: 0.75
                    onToggled: row.trialOn = checked
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: L10n.tr("Пробный период с кредитом (Google Cloud)")
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption
                }
            }
            RowLayout {
                visible: row.trialOn
                spacing: 6
                Text { textFormat: Text.PlainText; text: L10n.tr("До"); color: Theme.text; font.pixelSize: Theme.caption - 1 }
                TextField {
                    objectName: "trialEndField"
                    Layout.preferredWidth: 90
                    text: row.trialEnd
                    placeholderText: "31.12.2026"
                    font.pixelSize: Theme.caption
                    onTextEdited: row.trialEnd = text
                }
                Text { textFormat: Text.PlainText; text: L10n.tr("кредит, $"); color: Theme.text; font.pixelSize: Theme.caption - 1 }
                TextField {
                    Layout.preferredWidth: 60
                    text: row.trialCredit
                    placeholderText: "300"
                    font.pixelSize: Theme.caption
                    onTextEdited: row.trialCredit = text
                }
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: row.trialOn
                text: L10n.tr("Дату окончания и остаток кредита показывает консоль Google Cloud: console.cloud.google.com, раздел Billing, затем Credits.")
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: Theme.caption - 1
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: L10n.tr("Дневной лимит бесплатного тарифа (запросов в день, 0 — не показывать)")
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: Theme.caption
            }
            RowLayout {
                spacing: 6
                Text { textFormat: Text.PlainText; text: L10n.tr("перевод"); color: Theme.text; font.pixelSize: Theme.caption - 1 }
                TextField {
                    id: limitTextField
                    objectName: "limitTextField"
                    Layout.preferredWidth: 60
                    placeholderText: "1000"
                    font.pixelSize: Theme.caption
                }
                Text { textFormat: Text.PlainText; text: L10n.tr("озвучка"); color: Theme.text; font.pixelSize: Theme.caption - 1 }
                TextField {
                    id: limitVoiceField
                    Layout.preferredWidth: 60
                    placeholderText: "100"
                    font.pixelSize: Theme.caption
                }
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: L10n.tr("Лимиты задаёт сама модель, и они время от времени меняются: их список — на странице использования и лимитов запросов в Google AI Studio (aistudio.google.com). Счёт обнуляется в полночь по тихоокеанскому времени.")
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: Theme.caption - 1
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: row.setupError !== ""
                text: row.setupError
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 107 / 255, 107 / 255, 1)
                font.pixelSize: Theme.caption - 1
            }
            RowLayout {
                SoftButton {
                    text: L10n.tr("Отмена")
                    fontSize: Theme.caption
                    onClicked: row.setup = false
                }
                SoftButton {
                    objectName: "saveSetup"
                    text: L10n.tr("Сохранить")
                    fontSize: Theme.caption
                    onClicked: row.saveSetup()
                }
            }
        }
    }
    // Return saves the open form.
    Keys.onReturnPressed: if (row.setup) row.saveSetup()
}
